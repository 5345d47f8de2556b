# SPDX-License-Identifier: MIT
# Shared part of the mingw-w64 toolchain files. The including file sets
# MAILVANE_MINGW_TRIPLET (x86_64-w64-mingw32 or i686-w64-mingw32) and
# CMAKE_SYSTEM_PROCESSOR before including this one.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model: the win32 one has no std::mutex or std::thread.
# Naming the compilers here means no update-alternatives is needed.
set(CMAKE_C_COMPILER ${MAILVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MAILVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MAILVANE_MINGW_TRIPLET}-windres)

# Libraries and headers come from the cross sysroot (and from prefixes
# added through CMAKE_PREFIX_PATH, such as the cross-built libjpeg);
# programs run at build time come from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${MAILVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without -static every .exe needs libstdc++, libgcc_s and libwinpthread
# DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Release programs are stripped. A program's branding is read from its
# file's last four bytes; unstripped, a PE file ends in the symbol names,
# whose last bytes can read as a trailer length (a title of noise).
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
