// SPDX-License-Identifier: MIT
// The self-rewrite process helpers that are the same on every system:
// ending every program that runs from a folder.
#include "support/SelfImageProcess.h"
#include "support/TestSupport.h"

#include <chrono>
#include <thread>

namespace mailvane::test {

std::vector<int> EndProcessesRunningFrom(const std::string& folder) {
    std::vector<int> ended;
    // A program that is just starting another one shows up a moment later,
    // so keep looking until the folder has been quiet for a while.
    const auto quietFor = std::chrono::milliseconds(300);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto quietSince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<int> pids = ProcessesRunningFrom(folder);
        if (pids.empty()) {
            if (std::chrono::steady_clock::now() - quietSince >= quietFor)
                break;
        } else {
            for (int pid : pids) {
                EndProcess(pid);
                ended.push_back(pid);
            }
            quietSince = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Programs that ended by themselves meanwhile.
    ReapEndedChildren();
    return ended;
}

} // namespace mailvane::test
