// SPDX-License-Identifier: MIT
/* The canary of the Wine test runner: a program that must print its known
   line, so a Wine that can't run this architecture can't pass for one that
   ran a test. The line names the word size the canary was built for. */
#include <stdio.h>

int main(void) {
    printf("mailvane wine canary, %d-bit\n", (int)(sizeof(void*) * 8));
    return 0;
}
