// SPDX-License-Identifier: MIT
// Names, exclusive creation and removal of the extracted skin file.
#include "brandedexe/SkinFile.h"

namespace mailvane {

namespace {

// Gives up after this many taken names rather than looping for ever.
constexpr int kMaxSkinCandidates = 100000;

// True when `name` holds ".exe" at `at`, in any letter case; ASCII capitals are folded to lower
// case before comparing, and a match that would run past the end is refused.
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

} // namespace

std::string TempSkinName(const std::string& programName, int n) {
    const std::string suffix = (n == 0 ? std::string() : std::to_string(n)) + ".skn";
    std::string name;
    bool replaced = false;
    // Every ".exe" is replaced, not just the last: "a.EXE.exe" with n = 2 gives "a2.skn2.skn".
    for (std::size_t i = 0; i < programName.size();) {
        if (IsExeAt(programName, i)) {
            name += suffix;
            i += 4;
            replaced = true;
        } else {
            name += programName[i++];
        }
    }
    // A name with no ".exe" gets the suffix added: "mailvane" with n = 0 gives "mailvane.skn".
    if (!replaced)
        name += suffix;
    return name;
}

Result<std::string> CreateSkinFile(const std::string& folder, const std::string& programName,
                                   const std::string& bytes) {
    for (int n = 0; n < kMaxSkinCandidates; ++n) {
        const std::string candidate = platform::JoinPath(folder, TempSkinName(programName, n));
        // An error ends the whole search; a false value means the name is already taken, so the
        // loop tries the next candidate.
        Result<bool> created = platform::CreateFileExclusive(candidate, bytes, 0600);
        if (!created)
            return Error{created.ErrorMessage()};
        if (created.Value())
            return candidate;
    }
    return Error{"No free name for the skin file in \"" + folder + "\"."};
}

Result<std::string> CreateTempSkinFile(const std::string& bytes) {
    return CreateSkinFile(platform::TempFolder(),
                          platform::FileNameOf(platform::OwnExecutablePath()), bytes);
}

Status RemoveSkinFile(const std::string& path, const std::optional<platform::EntryId>& created) {
    // An empty path, no recorded entry, no file, or a different entry at the name all count as
    // success with nothing deleted.
    if (path.empty() || !created || !platform::FileExists(path) ||
        platform::EntryIdentity(path) != created)
        return {};
    return platform::DeleteFile(path);
}

} // namespace mailvane
