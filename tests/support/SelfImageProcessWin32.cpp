// SPDX-License-Identifier: MIT
// The part of the self-rewrite process helpers that the Windows tests use:
// program copies, folder listings and ending the programs started from a
// folder. Modes mean nothing there.
#include "support/SelfImageProcess.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <filesystem>

namespace mailvane::test {

std::string CopyProgram(const std::string& from, const std::string& to, unsigned) {
    WriteFile(to, ReadFile(from));
    return to;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ignored;
    const std::u8string utf8(folder.begin(), folder.end());
    for (const auto& entry : fs::directory_iterator(fs::path(utf8), ignored)) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void EndProcess(int pid) {
    KillPid(pid);
}

void ReapEndedChildren() {
    // Windows keeps no zombies: a process handle is all there is to close.
}

} // namespace mailvane::test
