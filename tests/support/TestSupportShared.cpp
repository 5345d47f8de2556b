// SPDX-License-Identifier: MIT
// The shared test helpers that are the same on every system: waiting for a
// condition, a child's captured output, and running a program to its end.
#include "TestSupport.h"

#include <thread>

namespace mailvane::test {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string ChildProcess::Stdout() const {
    return outPath_.empty() ? "" : ReadFile(outPath_);
}
std::string ChildProcess::Stderr() const {
    return errPath_.empty() ? "" : ReadFile(errPath_);
}

RunResult Run(const std::vector<std::string>& argv, const ProcessOptions& options,
              std::chrono::milliseconds timeout) {
    ChildProcess child(argv, options);
    RunResult result;
    const std::optional<int> code = child.Wait(timeout);
    if (!code)
        child.Kill();
    result.ExitCode = code.value_or(-1);
    result.Stdout = child.Stdout();
    result.Stderr = child.Stderr();
    return result;
}

} // namespace mailvane::test
