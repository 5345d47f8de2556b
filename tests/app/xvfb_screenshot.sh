#!/bin/sh
# Starts the real program under a virtual X server, waits for its window
# titled "Mailvane", saves a screenshot of it (mailvane-xvfb.png in the
# given folder) and ends the program by the pid it started.
# Exits 77 (skipped) when the X tools are missing or the server can't start.
#   xvfb_screenshot.sh PROGRAM OUTPUT-FOLDER
set -u

if [ "${1:-}" = "--inside" ]; then
    program=$2
    out=$3
    touch "$out/.xvfb-started"
    QT_QPA_PLATFORM=xcb "$program" >"$out/mailvane.log" 2>&1 &
    pid=$!
    status=0
    wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Mailvane$' 2>/dev/null | head -n 1)
    if [ -z "$wid" ]; then
        echo "FAIL: no window titled Mailvane appeared"
        status=1
    else
        xdotool getwindowgeometry "$wid"
        # The window is mapped before it is painted: retake the picture until
        # it shows more than a blank background (bounded number of tries).
        shot="$out/mailvane-xvfb.png"
        tries=0
        colours=0
        while [ "$tries" -lt 50 ]; do
            xwd -id "$wid" -silent >"$out/window.xwd" 2>/dev/null &&
                xwdtopnm "$out/window.xwd" 2>/dev/null >"$out/window.pnm" &&
                colours=$(ppmhist -noheader "$out/window.pnm" 2>/dev/null | wc -l)
            [ "$colours" -gt 20 ] && break
            tries=$((tries + 1))
            sleep 0.2
        done
        if [ "$colours" -gt 20 ] && pnmtopng "$out/window.pnm" >"$shot" 2>/dev/null; then
            echo "screenshot: $shot ($(pnmfile "$out/window.pnm" | cut -d: -f2-))"
        else
            echo "FAIL: could not take a screenshot of the window"
            status=1
        fi
        rm -f "$out/window.xwd" "$out/window.pnm"
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: the program ended by itself:"
        cat "$out/mailvane.log"
        status=1
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit "$status"
fi

program=$1
out=$2
for tool in xvfb-run xdotool xwd xwdtopnm pnmtopng ppmhist pnmfile timeout; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed"
        exit 77
    fi
done
mkdir -p "$out"
rm -f "$out/.xvfb-started"
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$0" --inside "$program" "$out"
status=$?
if [ ! -f "$out/.xvfb-started" ]; then
    echo "SKIPPED: the virtual X server could not be started (xvfb-run exit $status)"
    exit 77
fi
rm -f "$out/.xvfb-started"
exit "$status"
