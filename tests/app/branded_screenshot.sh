#!/bin/sh
# Brands a copy of the real program with mailvane-brand (the example banner
# and skin, a title and a link), starts it under a virtual X server, waits
# for its window with the branded title, checks that its skin file exists
# in its temporary folder, saves a screenshot (branded-xvfb.png in the given
# folder) and ends the program by the pid it started.
# Exits 77 (skipped) when the X tools are missing or the server can't start.
#   branded_screenshot.sh PROGRAM MAILVANE-BRAND SOURCE-DIR OUTPUT-FOLDER
set -u
title="Harbour Mail"

if [ "${1:-}" = "--inside" ]; then
    program=$2
    out=$3
    scratch=$4
    touch "$out/.xvfb-started"
    TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=xcb "$program" >"$out/branded.log" 2>&1 &
    pid=$!
    status=0
    wid=$(timeout 30 xdotool search --sync --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)
    if [ -z "$wid" ]; then
        echo "FAIL: no window titled $title appeared"
        status=1
    else
        xdotool getwindowgeometry "$wid"
        if [ ! -f "$scratch/tmp/$(basename "$program").skn" ]; then
            echo "FAIL: no skin file in the temporary folder"
            status=1
        fi
        # The window is mapped before it is painted: retake the picture until
        # it shows more than a blank background (bounded number of tries).
        shot="$out/branded-xvfb.png"
        tries=0
        colours=0
        while [ "$tries" -lt 50 ]; do
            xwd -id "$wid" -silent >"$out/window.xwd" 2>/dev/null &&
                xwdtopnm "$out/window.xwd" 2>/dev/null >"$out/window.pnm" &&
                colours=$(ppmhist -noheader "$out/window.pnm" 2>/dev/null | wc -l)
            [ "$colours" -gt 100 ] && break
            tries=$((tries + 1))
            sleep 0.2
        done
        if [ "$colours" -gt 100 ] && pnmtopng "$out/window.pnm" >"$shot" 2>/dev/null; then
            echo "screenshot: $shot ($(pnmfile "$out/window.pnm" | cut -d: -f2-))"
        else
            echo "FAIL: could not take a screenshot of the window"
            status=1
        fi
        rm -f "$out/window.xwd" "$out/window.pnm"
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: the program ended by itself:"
        cat "$out/branded.log"
        status=1
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit "$status"
fi

program=$1
brand=$2
sources=$3
out=$4
for tool in xvfb-run xdotool xwd xwdtopnm pnmtopng ppmhist pnmfile timeout; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed"
        exit 77
    fi
done
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tmp"
if ! "$brand" write "$program" "$scratch/mailvane" --title "$title" \
    --link-caption "Visit harbour.example" --link-url "https://harbour.example/" \
    --banner "$sources/examples/banner.jpg" --skin "$sources/examples/skins/harbour.qss"; then
    echo "FAIL: mailvane-brand could not brand the program"
    exit 1
fi
rm -f "$out/.xvfb-started"
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$0" --inside "$scratch/mailvane" "$out" "$scratch"
status=$?
if [ ! -f "$out/.xvfb-started" ]; then
    echo "SKIPPED: the virtual X server could not be started (xvfb-run exit $status)"
    exit 77
fi
rm -f "$out/.xvfb-started"
exit "$status"
