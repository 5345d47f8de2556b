// SPDX-License-Identifier: MIT
// Names and exclusive creation of the extracted skin file.
#include "app/Branding.h"

#include "platform/Platform.h"

namespace mailvane {

namespace {

// Gives up after this many taken names rather than looping for ever.
constexpr int kMaxSkinCandidates = 100000;

bool IsExeAt(const std::string& name, std::size_t at) {
    static const char kExe[] = ".exe";
    if (at + 4 > name.size())
        return false;
    for (std::size_t i = 0; i < 4; ++i) {
        char c = name[at + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kExe[i])
            return false;
    }
    return true;
}

std::string OwnProgramName() {
    return platform::FileNameOf(platform::OwnExecutablePath());
}

} // namespace

std::string TempSkinName(const std::string& programName, int n) {
    const std::string suffix = (n == 0 ? std::string() : std::to_string(n)) + ".skn";
    std::string name;
    bool replaced = false;
    for (std::size_t i = 0; i < programName.size();) {
        if (IsExeAt(programName, i)) {
            name += suffix;
            i += 4;
            replaced = true;
        } else {
            name += programName[i++];
        }
    }
    if (!replaced)
        name += suffix;
    return name;
}

std::string TempSkinPath() {
    const std::string folder = platform::TempFolder();
    const std::string program = OwnProgramName();
    for (int n = 0;; ++n) {
        const std::string candidate = folder + TempSkinName(program, n);
        if (!platform::FileExists(candidate) || n >= kMaxSkinCandidates)
            return candidate;
    }
}

Result<std::string> CreateTempSkinFile(const std::string& bytes) {
    const std::string folder = platform::TempFolder();
    const std::string program = OwnProgramName();
    for (int n = 0; n < kMaxSkinCandidates; ++n) {
        const std::string candidate = folder + TempSkinName(program, n);
        Result<bool> created = platform::CreateFileExclusive(candidate, bytes, 0600);
        if (!created)
            return Error{created.ErrorMessage()};
        if (created.Value())
            return candidate;
    }
    return Error{"No free name for the skin file in \"" + folder + "\"."};
}

} // namespace mailvane
