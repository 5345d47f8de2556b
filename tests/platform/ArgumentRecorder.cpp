// SPDX-License-Identifier: MIT
// A small Windows program for the platform tests: writes each parameter it
// was started with, as the platform reads them (UTF-8), on a line of its
// own into the file next to it named "<program>.out", then the folder it
// was started in. A program started by StartProgram shows here what
// arrived. Started with "--stay" it then stays until it is ended by its
// id, as a running program whose file is in use.
#include "platform/Platform.h"

#include <chrono>
#include <thread>

int main(int argc, char** argv) {
    using namespace mailvane::platform;
    InitPlatform(argc, argv);
    std::string text;
    for (const std::string& parameter : Parameters())
        text += parameter + "\n";
    text += "folder: " + CurrentDirectory() + "\n";
    const mailvane::Status written = WriteFileAtomically(OwnExecutablePath() + ".out", text);
    if (written && ParamStr(1) == "--stay") {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    return written ? 0 : 1;
}
