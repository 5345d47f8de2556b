#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts the real Windows program under Wine on a virtual X server, with
# Qt's windows platform plugin (Wine's X driver draws it), waits for its
# window titled "Mailvane", saves a screenshot (mailvane-windows.png in the
# given folder; the README's docs/windows.png) and ends the program by its
# pid. Exits 77 (skipped) when Wine or the X tools are missing or the
# server can't start.
#   wine_screenshot.sh MAILVANE.exe QT-BIN-DIR TEMPLATE-PREFIX OUTPUT-FOLDER
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../xvfb_lib.sh"
. "$here/wine_lib.sh"

if [ "${1:-}" = "--inside" ]; then
    program=$2
    qt_bin=$3
    out=$5
    touch "$MAILVANE_XVFB_MARKER"
    WineSetUp "$4"
    WINEPATH=$(WinePath "$qt_bin")
    export WINEPATH
    # Qt's FreeType font engine: Wine's GDI text output leaves the text of
    # line edits out (labels and buttons draw), so the picture would show
    # empty fields that Windows itself fills.
    WineStart "$out/mailvane-windows.log" "$program" -platform windows:fontengine=freetype
    # The first window of a new prefix takes a while: Wine starts its
    # desktop process and the X driver.
    ShootWindow Mailvane 90 "$PID" "$out/mailvane-windows.log" "$out/mailvane-windows.png" 20
    exit $?
fi

program=$1
qt_bin=$2
template=$3
out=$4
RequireXTools
WineLoader >/dev/null || {
    echo "SKIPPED: Wine is not installed"
    exit 77
}
mkdir -p "$out"
RunInsideXvfb "$0" "$program" "$qt_bin" "$template" "$out"
