// SPDX-License-Identifier: MIT
// The program's main(): hands the command line to the start-up.
#include "app/Startup.h"

int main(int argc, char** argv) {
    return mailvane::RunMailvane(argc, argv);
}
