# SPDX-License-Identifier: MIT
# Cross build for 32-bit Windows with mingw-w64 (Debian's posix compilers).
# This is the platform the program is meant for.
set(MAILVANE_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
