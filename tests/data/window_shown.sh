#!/bin/sh
# SPDX-License-Identifier: MIT
# Run inside xvfb-run: starts PROGRAM, waits for its window titled
# "Mailvane", prints the window's desktop-file hint, ends it by its pid.
#   window_shown.sh PROGRAM
QT_QPA_PLATFORM=xcb "$1" >/dev/null 2>&1 &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Mailvane$' 2>/dev/null | head -n 1)
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
if [ -z "$wid" ]; then
    echo "no window titled Mailvane appeared"
    exit 1
fi
echo "window $wid"
