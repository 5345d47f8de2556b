#!/bin/sh
# Cross-builds the project for one Windows architecture with mingw-w64.
#
#   tools/build-windows.sh WINDOWS_DIR ARCH [BUILD_TYPE] [JOBS]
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
JOBS=$jobs "$here/tools/fetch-windows-deps.sh" "$dir/deps" "$triplet"
deps=$(cd "$dir/deps" && pwd)/libjpeg-turbo-$triplet

tree="$dir/$arch"
if [ ! -f "$tree/build.ninja" ]; then
    cmake -S "$here" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DJPEG_INCLUDE_DIR="$deps/include" -DJPEG_LIBRARY="$deps/lib/libjpeg.a"
fi
cmake --build "$tree" -j "$jobs"
