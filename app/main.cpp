// SPDX-License-Identifier: MIT
// Entry point of the Mailvane program.
#include "app/Startup.h"

int main(int argc, char** argv) {
    return mailvane::RunMailvane(argc, argv);
}
