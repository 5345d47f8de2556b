// The parts of the platform services that are the same on every system:
// the parameter list and the path functions, which apply the path rules
// of the system the program runs on.
#include "platform/PathRules.h"
#include "platform/Platform.h"

namespace mailvane::platform {

std::vector<std::string> Parameters() {
    std::vector<std::string> parameters;
    for (int i = 1; i <= ParamCount(); ++i)
        parameters.push_back(ParamStr(i));
    return parameters;
}

bool IsPathSeparator(char c) {
    return paths::IsSeparator(c, paths::kNative);
}

bool IsAbsolutePath(const std::string& path) {
    return paths::IsAbsolute(path, paths::kNative);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return paths::Join(folder, name, paths::kNative);
}

std::string FolderOf(const std::string& path) {
    return paths::FolderOf(path, paths::kNative);
}

std::string FileNameOf(const std::string& path) {
    return paths::FileNameOf(path, paths::kNative);
}

} // namespace mailvane::platform
