#!/bin/sh
# SPDX-License-Identifier: MIT
# The set-up installs what each command needs: `make build`, `make run` and
# `make package` ask scripts/install-deps.sh for the build packages only,
# the targets that run tests for the test packages too (seen with `make -n`,
# which runs nothing). The README's Install section names every build
# package and no test package; the developers' set-up chapter
# (docs/setup.md) names every test package.
#   setup_groups_check.sh BUILD-DIR SOURCE-DIR VERSION
set -u
here=$(dirname "$0")
. "$here/checks_lib.sh"
RequireTools make

deps="$sources/scripts/install-deps.sh"
build_packages=$(sh "$deps" --list build) || Fail "install-deps.sh --list build"
test_packages=$(sh "$deps" --list test) || Fail "install-deps.sh --list test"
[ -n "$build_packages" ] && [ -n "$test_packages" ] || { Fail "a package group is empty"; exit 1; }
both=$(printf '%s\n' $build_packages $test_packages | sort | uniq -d)
[ -z "$both" ] && Ok "the groups share no package" || Fail "in both groups:" $both

# TARGET: the groups the target's install step names (one line per step; a
# target that installs nothing prints none). Flags and variables of a make
# this test runs under (`make check`) are not passed on.
GroupsOf() {
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -n -C "$sources" --no-print-directory "$1" BUILD_DIR="$work/build" \
        WINDOWS_DIR="$work/windows" 2>/dev/null |
        sed -n 's|^.*scripts/install-deps\.sh||p' | sed 's/^ *//' | sort -u
}
for case in build:build run:build package:build "check:build test" "test:build test" \
    "bench:build test" "windows:build test"; do
    target=${case%%:*}
    want=${case#*:}
    got=$(GroupsOf "$target")
    [ "$got" = "$want" ] && Ok "make $target installs: $got" ||
        Fail "make $target installs '$(echo $got)', not '$want'"
done

# Section FILE START: FILE from the heading line START to the next heading
# of the same or a higher level.
Section() {
    awk -v start="$2" '
        $0 == start { on = 1; level = index($0, " "); print; next }
        on && /^#+ / && index($0, " ") <= level { exit }
        on { print }' "$sources/$1"
}
install=$(Section README.md "## Install")
setup=$(Section docs/setup.md "# Set-up, build, test")
[ -n "$install" ] || { Fail "README.md lacks its Install section"; exit 1; }
[ -n "$setup" ] || { Fail "docs/setup.md lacks its set-up section"; exit 1; }
Names() {
    section=$1
    shift
    for p in "$@"; do
        printf '%s\n' "$section" | tr '\n' ' ' | grep -qF -- "\`$p\`" && echo "$p"
    done
}
CompareLists "README Install names the build packages" "$(printf '%s\n' $build_packages)" \
    "$(Names "$install" $build_packages)"
CompareLists "README Install names no test package" "" "$(Names "$install" $test_packages)"
CompareLists "docs/setup.md names the test packages" "$(printf '%s\n' $test_packages)" \
    "$(Names "$setup" $test_packages)"
exit "$status"
