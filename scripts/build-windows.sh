#!/bin/sh
# SPDX-License-Identifier: MIT
# Cross-builds the project for one Windows architecture with mingw-w64.
#
#   scripts/build-windows.sh WINDOWS_DIR ARCH [BUILD_TYPE] [JOBS]
#
# ARCH is i686 or x86_64; the tree is WINDOWS_DIR/ARCH, with the programs
# under tools/ as in the Linux tree. libjpeg-turbo is fetched and built
# once into WINDOWS_DIR/deps.
set -eu

dir=$1
arch=$2
build_type=${3:-Release}
jobs=${4:-2}
here=$(cd "$(dirname "$0")/.." && pwd)
triplet="$arch-w64-mingw32"
toolchain="$here/cmake/toolchain-$triplet.cmake"
[ -f "$toolchain" ] || { echo "unknown Windows architecture: $arch" >&2; exit 1; }

mkdir -p "$dir"
JOBS=$jobs "$here/scripts/fetch-windows-deps.sh" "$dir/deps" "$triplet"
deps=$(cd "$dir/deps" && pwd)/libjpeg-turbo-$triplet

# Qt for Windows, for the window program: built once into a cache outside
# the tree (scripts/qt-windows/build-qt.sh) for the architectures named in
# MAILVANE_QT_ARCHS (x86_64 unless set; an empty value builds none). A tree
# without it has the core and the tools only.
qt=""
case " ${MAILVANE_QT_ARCHS-x86_64} " in
    *" $arch "*)
        qt=$(JOBS=$jobs "$here/scripts/qt-windows/build-qt.sh" "$arch") || exit 1
        ;;
esac

# MAILVANE_WERROR=ON (make test sets it) builds with warnings as errors.
werror=${MAILVANE_WERROR:-}
tree="$dir/$arch"
if [ ! -f "$tree/build.ninja" ] ||
    ! grep -qx "MAILVANE_WINDOWS_QT:PATH=$qt" "$tree/CMakeCache.txt" ||
    { [ -n "$werror" ] && ! grep -qx "MAILVANE_WERROR:BOOL=$werror" "$tree/CMakeCache.txt"; }; then
    cmake -S "$here" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
        ${werror:+"-DMAILVANE_WERROR=$werror"} \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DJPEG_INCLUDE_DIR="$deps/include" -DJPEG_LIBRARY="$deps/lib/libjpeg.a" \
        -DMAILVANE_WINDOWS_QT:PATH="$qt" ${qt:+"-DCMAKE_PREFIX_PATH=$qt"} \
        ${qt:+"-DCMAKE_FIND_ROOT_PATH=$qt"} ${qt:+-DQT_HOST_PATH=/usr} \
        ${qt:+-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake}
fi
cmake --build "$tree" -j "$jobs"
