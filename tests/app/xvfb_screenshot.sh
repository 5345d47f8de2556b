#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts the real program under a virtual X server, waits for its window
# titled "Mailvane", saves a screenshot of it (mailvane-xvfb.png in the
# given folder) and ends the program by the pid it started.
# Exits 77 (skipped) when the X tools are missing or the server can't start.
#   xvfb_screenshot.sh PROGRAM OUTPUT-FOLDER
set -u
. "$(dirname "$0")/xvfb_lib.sh"

if [ "${1:-}" = "--inside" ]; then
    program=$2
    out=$3
    touch "$MAILVANE_XVFB_MARKER"
    QT_QPA_PLATFORM=xcb "$program" >"$out/mailvane.log" 2>&1 &
    ShootWindow Mailvane 30 $! "$out/mailvane.log" "$out/mailvane-xvfb.png" 20
    exit $?
fi

program=$1
out=$2
RequireXTools
mkdir -p "$out"
RunInsideXvfb "$0" "$program" "$out"
