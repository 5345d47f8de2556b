// The program's start-up and main loop, in the order the program needs:
// the appended-data routine before anything else, then the application
// object, the main window, the hidden recipient window and the loop.
#pragma once

namespace mailvane {

// Runs the program; returns its exit code.
int RunMailvane(int argc, char** argv);

} // namespace mailvane
