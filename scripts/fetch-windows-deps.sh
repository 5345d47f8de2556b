#!/bin/sh
# SPDX-License-Identifier: MIT
# Fetches and cross-builds what the Windows build needs beyond Debian's
# packages: a static libjpeg-turbo for mingw-w64, built from Debian's own
# source package.
#
#   scripts/fetch-windows-deps.sh CACHE_DIR TRIPLET
#
# Prints nothing and does nothing when CACHE_DIR already holds the build
# for TRIPLET (x86_64-w64-mingw32 or i686-w64-mingw32); the fetched source
# is kept too, so a second architecture doesn't fetch it again.
#
# The source comes through apt with a private sources list, state and
# cache under CACHE_DIR: the system's apt configuration is never touched.
set -eu

cache=$1
triplet=$2
here=$(cd "$(dirname "$0")" && pwd)
toolchain="$here/../cmake/toolchain-$triplet.cmake"
[ -f "$toolchain" ] || { echo "no toolchain file for $triplet" >&2; exit 1; }

mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
prefix="$cache/libjpeg-turbo-$triplet"
[ -f "$prefix/.complete" ] && exit 0

sources="$cache/apt/download"
if ! ls "$sources"/libjpeg-turbo_*.orig.tar.* >/dev/null 2>&1; then
    "$here/fetch-debian-source.sh" libjpeg-turbo "$cache/apt"
fi

tarball=$(ls "$sources"/libjpeg-turbo_*.orig.tar.* | head -n 1)
work="$cache/build-$triplet"
rm -rf "$work" "$prefix"
mkdir -p "$work/src"
tar -xf "$tarball" -C "$work/src" --strip-components=1
echo "Building libjpeg-turbo for $triplet"
cmake -S "$work/src" -B "$work/build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" -j "${JOBS:-2}" >"$work/build.log" 2>&1 ||
    { tail -n 50 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >/dev/null
rm -rf "$work"
touch "$prefix/.complete"
