#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds Qt 6 (qtbase: Core, Gui, Widgets, Test, the windows and offscreen
# platform plugins) for mingw-w64 from Debian's own qt6-base source package,
# against the host's Qt tools, and installs it into a cache folder keyed on
# the Qt version, the target and the build options.
#
#   build-qt.sh [x86_64|i686]     builds if needed, then prints the folder
#   build-qt.sh --print-dir ARCH  prints the folder only, builds nothing
#
# MAILVANE_QT_CACHE overrides the cache root
# (default ${XDG_CACHE_HOME:-$HOME/.cache}/mailvane). The install appears in
# one rename at the end, so the folder is either complete or absent.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
print_only=0
if [ "${1:-}" = "--print-dir" ]; then
    print_only=1
    shift
fi
arch=${1:-x86_64}
case "$arch" in
    x86_64 | i686) ;;
    *)
        echo "build-qt.sh: unknown target '$arch' (x86_64 or i686)" >&2
        exit 64
        ;;
esac
triplet=$arch-w64-mingw32

# The cross build needs the host Qt of exactly the same version for moc,
# rcc and uic, so the version comes from the installed host package.
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
if [ -z "$host_version" ]; then
    echo "build-qt.sh: qt6-base-dev is not installed (make deps installs it)" >&2
    exit 1
fi
qt_version=${host_version%%+*}
qt_version=${qt_version#*:}

patch_file=$here/qtbase-windows-without-opengl.patch

# Everything that changes the result goes into the key. Direct2D and
# DirectWrite go together: Qt compiles its DirectWrite font database only
# with Direct2D, yet the windows plugin links to it whenever DirectWrite is
# on. With both off the plugin uses the GDI font database, its default.
options="-DCMAKE_BUILD_TYPE=Release
-DBUILD_SHARED_LIBS=ON
-DQT_BUILD_EXAMPLES=OFF
-DQT_BUILD_TESTS=OFF
-DFEATURE_sql=OFF
-DFEATURE_network=OFF
-DFEATURE_dbus=OFF
-DFEATURE_opengl=OFF
-DFEATURE_concurrent=OFF
-DFEATURE_xml=OFF
-DFEATURE_printsupport=OFF
-DFEATURE_tabletevent=OFF
-DFEATURE_direct2d=OFF
-DFEATURE_directwrite=OFF
-DFEATURE_jpeg=OFF
-DFEATURE_gif=OFF
-DFEATURE_system_zlib=OFF
-DFEATURE_system_pcre2=OFF
-DFEATURE_system_harfbuzz=OFF
-DFEATURE_system_freetype=OFF
-DFEATURE_system_png=OFF
-DFEATURE_system_doubleconversion=OFF"
linker_flags="-static"
# Qt's code is compiled without optimisation unless asked otherwise: it
# halves the one-off build on two shared cores, and nothing this program
# does with Qt is heavy enough to notice. MAILVANE_QT_OPTIMIZE=-O2 gives
# Qt's usual release code (a build of its own in the cache).
optimize=${MAILVANE_QT_OPTIMIZE:--O0}
case "$optimize" in
    -O0 | -O1 | -O2 | -Os) ;;
    *)
        echo "build-qt.sh: MAILVANE_QT_OPTIMIZE must be -O0, -O1, -O2 or -Os" >&2
        exit 64
        ;;
esac
key_text="$host_version $triplet $linker_flags $optimize $options $(cat "$patch_file")"
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-12)

cache_root=${MAILVANE_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mailvane}
prefix=$cache_root/qt-$qt_version-$arch-$key

if [ "$print_only" -eq 1 ]; then
    echo "$prefix"
    exit 0
fi
if [ -f "$prefix/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ]; then
    echo "$prefix"
    exit 0
fi

say() { echo "[qt $arch $(date +%H:%M:%S)] $*" >&2; }
fail() {
    say "FAILED: $*"
    say "nothing was installed; the log is in $work/build.log"
    exit 1
}

mkdir -p "$cache_root"
work=$cache_root/work-$qt_version-$arch-$key
mkdir -p "$work"

# Two builds of the same key (two test runs at once) would fight over the
# work folder: the second waits for the first and then finds it done.
exec 9>"$work/lock"
if ! flock -n 9; then
    say "another build of this Qt is running; waiting for it"
    flock 9
fi
if [ -f "$prefix/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ]; then
    echo "$prefix"
    exit 0
fi

for tool in "$triplet-gcc-posix" "$triplet-g++-posix" "$triplet-windres" cmake ninja dpkg-source; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "build-qt.sh: $tool is missing (make deps installs it)" >&2
        exit 1
    }
done

start=$(date +%s)
say "building Qt $qt_version for $triplet ($optimize) into $prefix"
say "this takes about 30 minutes on two idle cores, longer on a busy machine; progress below, full log in $work/build.log"

# --- source -----------------------------------------------------------------
src=$work/src
if [ ! -f "$src/.unpacked" ]; then
    rm -rf "$src" "$work/fetch"
    # The same version as the host's Qt, through a private sources list;
    # the system's own apt state stays untouched.
    "$here/../fetch-debian-source.sh" qt6-base "$host_version" "$work/fetch" \
        >>"$work/build.log" 2>&1 || fail "could not fetch the qt6-base source package"
    dsc=$(ls "$work/fetch/download"/qt6-base_*.dsc 2>/dev/null | head -n1)
    [ -n "$dsc" ] || fail "no .dsc was downloaded"
    say "unpacking $(basename "$dsc")"
    dpkg-source --no-check -x "$dsc" "$src" >>"$work/build.log" 2>&1 ||
        fail "could not unpack the source package"
    (cd "$src" && patch -p1 --forward <"$patch_file") >>"$work/build.log" 2>&1 ||
        fail "the patch $(basename "$patch_file") does not apply"
    touch "$src/.unpacked"
fi

# --- configure ----------------------------------------------------------------
# Both files are rewritten only when their text changes, so that a resumed
# build does not see them as new and configure again.
write_if_changed() {
    if ! cmp -s "$1.new" "$1"; then mv "$1.new" "$1"; else rm -f "$1.new"; fi
}
toolchain=$work/toolchain.cmake
cat >"$toolchain.new" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR $arch)
set(CMAKE_C_COMPILER $triplet-gcc-posix)
set(CMAKE_CXX_COMPILER $triplet-g++-posix)
set(CMAKE_RC_COMPILER $triplet-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triplet)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "$linker_flags")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "$linker_flags")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "$linker_flags")
TOOLCHAIN
write_if_changed "$toolchain"
# Qt sets its own -O2 for release builds; options added after project()
# come later on each command line, so this one wins.
flags=$work/optimize.cmake
echo "add_compile_options($optimize)" >"$flags.new"
write_if_changed "$flags"

build=$work/build
stage=$work/stage
rm -rf "$stage"
# The work folder belongs to one key, so a build tree left by an
# interrupted run is resumed rather than started again; cmake writes
# build.ninja only once configuring has succeeded.
if [ -f "$build/build.ninja" ]; then
    say "resuming the build left in $build"
else
    rm -rf "$build"
    say "configuring"
    # shellcheck disable=SC2086
    cmake -S "$src" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_PROJECT_INCLUDE="$flags" \
        $options >>"$work/build.log" 2>&1 || fail "configure failed"
fi

# --- build ------------------------------------------------------------------------
say "compiling"
jobs=${JOBS:-2}
cmake --build "$build" -j "$jobs" 2>&1 | tee -a "$work/build.log" |
    awk -v arch="$arch" '/^\[[0-9]+\/[0-9]+\]/ {
            split(substr($1, 2), n, "/"); pct = int(100 * n[1] / n[2]);
            if (pct >= last + 5) { last = pct - pct % 5;
                printf "[qt %s] %d%% (%s)\n", arch, last, substr($1, 2, length($1) - 2) > "/dev/stderr" } }'
# The pipe above hides the exit status; a second run is a no-op when the
# first succeeded and reports the failure otherwise.
if ! cmake --build "$build" -j "$jobs" >>"$work/build.log" 2>&1; then
    fail "compiling failed"
fi

# --- install -----------------------------------------------------------------
say "installing"
DESTDIR=$stage cmake --install "$build" >>"$work/build.log" 2>&1 || fail "install failed"
[ -f "$stage$prefix/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ] ||
    fail "the install holds no Qt6Widgets"
[ -f "$stage$prefix/plugins/platforms/qwindows.dll" ] ||
    fail "the install holds no windows platform plugin"
[ -f "$stage$prefix/plugins/platforms/qoffscreen.dll" ] ||
    fail "the install holds no offscreen platform plugin"
mv "$stage$prefix" "$prefix"
rm -rf "$stage" "$build" "$src"

end=$(date +%s)
say "done in $(((end - start) / 60)) min $(((end - start) % 60)) s: $(du -sh "$prefix" | cut -f1) in $prefix"
echo "$prefix"
