// SPDX-License-Identifier: MIT
// The parts of the platform services that are the same on every system:
// the parameters, and the path functions, which apply the path rules
// of the system the program runs on.
#include "platform/PathRules.h"
#include "platform/Platform.h"
#include "platform/PlatformState.h"

namespace mailvane::platform {

std::vector<std::string>& RecordedArguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

int ParamCount() {
    const std::size_t size = RecordedArguments().size();
    return size == 0 ? 0 : static_cast<int>(size) - 1;
}

std::string ParamStr(int index) {
    if (index == 0)
        return OwnExecutablePath();
    const std::vector<std::string>& arguments = RecordedArguments();
    if (index < 0 || static_cast<std::size_t>(index) >= arguments.size())
        return {};
    return arguments[static_cast<std::size_t>(index)];
}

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
