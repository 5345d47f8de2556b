#!/bin/sh
# Runs one cross-built Windows program under Wine for CTest, and refuses to
# report a pass when the program did not really run.
#
#   wine-run.sh --prefix DIR --canary CANARY.exe --bits 32|64 PROGRAM.exe [ARGS...]
#
# Wine with a missing 32-bit half prints nothing and exits 0 for a 32-bit
# program, so exit 0 alone proves nothing. Before the program, the canary
# (built for the same architecture) must print its known line, naming the
# word size it was built for; after it, a
# Google Test run that exits 0 must have printed Google Test's summary.
#
# The program's output goes through a file, not a pipe: Wine hands the pipe
# to wineserver and services.exe, which outlive the program and would keep
# CTest waiting. The prefix is made on first use, under a lock, so parallel
# tests don't race to create it.
set -u

prefix=""
canary=""
bits=""
while [ $# -gt 0 ]; do
    case "$1" in
        --prefix) prefix=$2; shift 2 ;;
        --canary) canary=$2; shift 2 ;;
        --bits) bits=$2; shift 2 ;;
        --) shift; break ;;
        *) break ;;
    esac
done
if [ -z "$prefix" ] || [ -z "$canary" ] || [ -z "$bits" ] || [ $# -lt 1 ]; then
    echo "usage: wine-run.sh --prefix DIR --canary CANARY.exe --bits 32|64 PROGRAM.exe [ARGS...]" >&2
    exit 2
fi

WINEPREFIX=$prefix
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [ ! -f "$prefix/system.reg" ]; then
            # No Mono or Gecko: nothing here needs them, and their installer
            # would try to download them.
            WINEDLLOVERRIDES="mscoree=;mshtml=" wine wineboot --init >/dev/null 2>&1 </dev/null
            wineserver --wait
        fi
    ) 9>"$prefix.lock"
fi

out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 2
trap 'rm -f "$out"' EXIT INT TERM

wine "$canary" >"$out" 2>&1 </dev/null
canary_status=$?
expected="mailvane wine canary, $bits-bit"
if [ "$canary_status" -ne 0 ] || ! grep -qx "$expected" "$out"; then
    echo "wine-run.sh: the canary did not run (exit $canary_status), so no result of" >&2
    echo "  $1 can be trusted. Is Wine for this architecture installed (wine32:i386 for" >&2
    echo "  32-bit programs)? The canary printed:" >&2
    sed 's/^/    /' "$out" >&2
    exit 1
fi

wine "$@" >"$out" 2>&1 </dev/null
status=$?
cat "$out"

if [ "$status" -eq 0 ]; then
    gtest_run=no
    listing=no
    for argument in "$@"; do
        case "$argument" in
            --gtest_list_tests) listing=yes ;;
            --gtest_*) gtest_run=yes ;;
        esac
    done
    if [ "$listing" = yes ] && [ ! -s "$out" ]; then
        echo "wine-run.sh: $1 listed no tests at all, so it did not really run" >&2
        exit 1
    fi
    if [ "$listing" = no ] && [ "$gtest_run" = yes ] &&
        ! grep -q '^\[  PASSED  \] [0-9]* test' "$out"; then
        echo "wine-run.sh: $1 exited 0 without Google Test's summary line" >&2
        exit 1
    fi
fi
exit "$status"
