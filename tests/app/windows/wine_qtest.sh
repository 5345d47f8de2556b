#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the window tests (a Qt Test program built for Windows) under Wine for
# CTest: one test function per call, offscreen.
#   wine_qtest.sh PREFIX TEMPLATE-PREFIX QT-BIN-DIR PROGRAM.exe --list
#   wine_qtest.sh PREFIX TEMPLATE-PREFIX QT-BIN-DIR PROGRAM.exe FUNCTION
#
# Wine passes no QT_* variable, so the platform is named on the command line;
# Qt Test's own report reaches a file only (-o FILE,txt), which is printed.
# A run counts only when that report ends in Qt Test's totals line, so a
# program that did not really run can't pass. All calls share one prefix
# (made from the template once), whose wineserver stays up between them;
# the build tree's clean-up test ends it.
set -u
. "$(dirname "$0")/wine_lib.sh"

prefix=$1
template=$2
qt_bin=$3
program=$4
what=$5

WINE=$(WineLoader) || {
    echo "SKIPPED: Wine is not installed"
    exit 77
}
WINESERVER=$(WineServer)
WineTemplate "$template"
if [ ! -f "$prefix/system.reg" ]; then
    (
        flock 9
        [ -f "$prefix/system.reg" ] || WineCopyPrefix "$template" "$prefix"
    ) 9>"$prefix.lock"
fi
WINEPREFIX=$prefix
WINEDEBUG=-all
WINEPATH=$(WinePath "$qt_bin")
export WINEPREFIX WINEDEBUG WINEPATH
unset DISPLAY WAYLAND_DISPLAY

out=$(mktemp "${TMPDIR:-/tmp}/wine-qtest.XXXXXX")
report=$out.txt
trap 'rm -f "$out" "$report"' EXIT

if [ "$what" = "--list" ]; then
    "$WINE" "$program" -functions >"$out" 2>&1 </dev/null
    status=$?
    cat "$out"
    if [ "$status" -ne 0 ] || ! grep -q '()' "$out"; then
        echo "wine_qtest.sh: $program listed no test functions (exit $status)" >&2
        exit 1
    fi
    exit 0
fi

"$WINE" "$program" -platform offscreen -o "$(WinePath "$report"),txt" "$what" \
    >"$out" 2>&1 </dev/null
status=$?
[ -f "$report" ] && tr -d '\r' <"$report"
[ -s "$out" ] && cat "$out"
if ! grep -q '^Totals: ' "$report" 2>/dev/null; then
    echo "wine_qtest.sh: no Qt Test totals from $program (exit $status), so it did not run" >&2
    [ "$status" -eq 0 ] && exit 1
fi
exit "$status"
