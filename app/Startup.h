// SPDX-License-Identifier: MIT
// The program's start-up and main loop, in the order the program needs:
// the appended-data routine before anything else, then the application
// object, the main window, the hidden recipient window and the loop.
#pragma once

#include <functional>

namespace mailvane {

class TForm1;

// Points at which a caller may look in on the start-up (tools that measure
// or observe the program run the very same start-up through these).
struct StartupHooks {
    // Once the application object exists, before any window is created.
    std::function<void()> ApplicationReady;
    // Once the main window is shown, just before the main loop.
    std::function<void(TForm1&)> WindowShown;
};

// Runs the program; returns its exit code.
int RunMailvane(int argc, char** argv, const StartupHooks& hooks = {});

} // namespace mailvane
