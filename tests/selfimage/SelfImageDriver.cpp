// SPDX-License-Identifier: MIT
// A small program that runs the start-up routine the way the application
// does, so tests can watch the self-rewrite hand-over between real
// processes without a display.
//
//   selfimage_driver                      start-up routine, then stay alive
//   selfimage_driver --commit NAME DATA   also store block NAME, commit, exit
//
// Every start is appended as one line to the file named by
// MAILVANE_DRIVER_LOG (when set):
//   pid <TAB> own path <TAB> quit flag <TAB> parameter 1 <TAB> parameter 2 ...
// MAILVANE_DRIVER_LINGER_MS keeps a committing copy running that long
// after it started the temporary copy, as a program that is slow to quit.
#include "platform/Platform.h"
#include "selfimage/ExeMod.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {

void RecordStart() {
    const char* log = std::getenv("MAILVANE_DRIVER_LOG");
    if (log == nullptr || *log == '\0')
        return;
    std::string line = std::to_string(::getpid()) + '\t' + mailvane::platform::OwnExecutablePath() +
                       '\t' + (mailvane::QuitRequested() ? "1" : "0");
    for (int i = 1; i <= mailvane::platform::ParamCount(); ++i)
        line += '\t' + mailvane::platform::ParamStr(i);
    line += '\n';
    if (std::FILE* file = std::fopen(log, "ab")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
}

} // namespace

int main(int argc, char** argv) {
    mailvane::platform::InitPlatform(argc, argv);
    if (mailvane::Status started = mailvane::SelfImageStartup(); !started) {
        std::fprintf(stderr, "%s\n", started.ErrorMessage().c_str());
        return 1;
    }
    RecordStart();
    if (mailvane::QuitRequested())
        return 0;

    if (mailvane::platform::ParamStr(1) == "--commit") {
        mailvane::Status put =
            mailvane::PutBlock(mailvane::platform::ParamStr(2), mailvane::platform::ParamStr(3));
        if (put)
            put = mailvane::CommitSelfImage();
        if (!put) {
            std::fprintf(stderr, "%s\n", put.ErrorMessage().c_str());
            return 1;
        }
        if (const char* linger = std::getenv("MAILVANE_DRIVER_LINGER_MS"))
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(linger)));
        return mailvane::QuitRequested() ? 0 : 2;
    }

    // Stays until the test ends it by its id.
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
