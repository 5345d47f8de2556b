// SPDX-License-Identifier: MIT
// Start-up probe of the program: the very start-up the program's own main()
// runs (FirstPaint.cpp reports the first paint).
#include "app/Startup.h"

int main(int argc, char** argv) {
    return mailvane::RunMailvane(argc, argv);
}
