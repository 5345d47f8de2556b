#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs one cross-built Windows program under Wine for CTest, and refuses to
# report a pass when the program did not really run.
#
#   wine-run.sh --wine LOADER [--server WINESERVER] --prefix DIR \
#               --canary CANARY.exe --bits 32|64 PROGRAM.exe [ARGS...]
#   wine-run.sh --wine LOADER --prefix DIR --canary CANARY.exe --bits 32|64 --check
#   wine-run.sh ... --bits 32|64 --skipped PROGRAM.exe
#
# Wine with a missing 32-bit half prints nothing and exits 0 for a 32-bit
# program, so exit 0 alone proves nothing. Before the program, the canary
# (built for the same architecture) must print its known line, naming the
# word size it was built for; after it, a Google Test run that exits 0 must
# have printed Google Test's summary.
#
# --check runs only the canary: exit 0 when it ran, 77 (a skip) when Wine
# for this architecture can't start on this machine at all (not installed,
# or a kernel without 32-bit support), 1 when it started but did not print
# its line.
#
# --skipped stands for a test program that was not registered because Wine
# for this architecture could not start when the tree was configured: exit
# 77 with the reason while that holds, 1 (configure again) once it can.
#
# The program's output goes through a file, not a pipe: Wine hands the pipe
# to wineserver and services.exe, which outlive the program and would keep
# CTest waiting. The prefix is made on first use, under a lock, so parallel
# tests don't race to create it.
set -u

wine=""
server=wineserver
prefix=""
canary=""
bits=""
check=no
while [ $# -gt 0 ]; do
    case "$1" in
        --wine) wine=$2; shift 2 ;;
        --server) server=$2; shift 2 ;;
        --prefix) prefix=$2; shift 2 ;;
        --check) check=yes; shift ;;
        --skipped) check=skipped; shift ;;
        --canary) canary=$2; shift 2 ;;
        --bits) bits=$2; shift 2 ;;
        --) shift; break ;;
        *) break ;;
    esac
done
if [ -z "$wine" ] || [ -z "$prefix" ] || [ -z "$canary" ] || [ -z "$bits" ] ||
    { [ "$check" = no ] && [ $# -lt 1 ]; }; then
    echo "usage: wine-run.sh --wine LOADER --prefix DIR --canary CANARY.exe --bits 32|64" \
        "PROGRAM.exe [ARGS...] | --check" >&2
    exit 2
fi

# Why Wine for this architecture can't start here, or nothing when it can.
# Debian's 32-bit loader is a 32-bit Linux program: without the i386
# packages, or on a kernel without 32-bit support, it can't be executed.
unavailable() {
    if ! command -v "$wine" >/dev/null 2>&1; then
        echo "the Wine loader $wine is not installed"
    elif ! "$wine" --version >/dev/null 2>&1; then
        echo "the Wine loader $wine can't be executed on this machine" \
            "($("$wine" --version 2>&1 | head -n 1))"
    fi
}

reason=$(unavailable)
if [ "$check" = skipped ] && [ -z "$reason" ]; then
    echo "wine-run.sh: Wine can run $bits-bit programs now, but the tests of $1 were not" \
        "registered: configure this tree again to run them" >&2
    exit 1
fi
if [ -n "$reason" ]; then
    if [ "$check" != no ]; then
        echo "SKIPPED: no $bits-bit Windows program can run here: $reason." \
            "Not one $bits-bit test ran${1:+ from $1}." >&2
        exit 77
    fi
    echo "wine-run.sh: $reason, so $1 did not run" >&2
    exit 1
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
            WINEDLLOVERRIDES="mscoree=;mshtml=" "$wine" wineboot --init >/dev/null 2>&1 </dev/null
            "$server" --wait
        fi
    ) 9>"$prefix.lock"
fi

# A wineserver that stays a while after its last program: without it each
# start brings up Wine's services again (seconds instead of hundredths).
# The last test ends it (wineserver -k with this prefix).
"$server" -p30 >/dev/null 2>&1 </dev/null || true

out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 2
trap 'rm -f "$out"' EXIT INT TERM

expected="mailvane wine canary, $bits-bit"
# Its stdout is in text mode: the line ends in CR LF. On a loaded machine a
# Wine start now and then fails before the program runs (exit 1, nothing
# printed), so the canary has three tries; a Wine that can't run this
# architecture fails all three alike.
for try in 1 2 3; do
    "$wine" "$canary" >"$out" 2>&1 </dev/null
    canary_status=$?
    if [ "$canary_status" -eq 0 ] && tr -d '\r' <"$out" | grep -qx "$expected"; then
        break
    fi
    [ "$try" -lt 3 ] && sleep 1
done
if [ "$canary_status" -ne 0 ] || ! tr -d '\r' <"$out" | grep -qx "$expected"; then
    echo "wine-run.sh: the $bits-bit canary did not print its line (exit $canary_status)," \
        "so no result of ${1:-this Wine} can be trusted. It printed:" >&2
    sed 's/^/    /' "$out" >&2
    exit 1
fi
if [ "$check" = yes ]; then
    cat "$out"
    exit 0
fi

"$wine" "$@" >"$out" 2>&1 </dev/null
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
