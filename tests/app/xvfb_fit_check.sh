#!/bin/sh
# SPDX-License-Identifier: MIT
# The real program on a 1280 x 800 screen of a virtual X server with a
# window manager (openbox): at scale 1, with 144-dpi fonts and at scale 2
# its main window, frame and title bar included, lies inside the screen. A
# picture of the whole screen is saved for each (window-scale1.png,
# window-dpi144.png, window-scale2.png in the given folder). The window
# manager and each program are ended by the pids started here.
# Exits 77 (skipped) when the X tools or openbox are missing or the server
# can't start.
#   xvfb_fit_check.sh PROGRAM OUTPUT-FOLDER
set -u
. "$(dirname "$0")/xvfb_lib.sh"
screen_width=1280
screen_height=800

# AbsoluteGeometry WINDOW: prints "X Y WIDTH HEIGHT" of the window's own
# area (without the frame), in root coordinates.
AbsoluteGeometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { print x, y, w, h }'
}

# FrameExtents WINDOW: prints "LEFT RIGHT TOP BOTTOM" of the frame the
# window manager put around the window, once it has (nothing after 5 s).
FrameExtents() {
    tries=0
    while [ "$tries" -lt 50 ]; do
        extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr ',' ' ')
        if [ -n "$extents" ]; then
            echo "$extents"
            return 0
        fi
        tries=$((tries + 1))
        sleep 0.1
    done
    return 1
}

if [ "${1:-}" = "--inside" ]; then
    program=$2
    out=$3
    touch "$MAILVANE_XVFB_MARKER"
    home=$(mktemp -d)
    HOME="$home" openbox --sm-disable >"$out/openbox.log" 2>&1 &
    wm=$!
    trap 'kill "$wm" 2>/dev/null; rm -rf "$home"' EXIT
    # The window manager is up once it names itself on the root window.
    tries=0
    while ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        tries=$((tries + 1))
        if [ "$tries" -ge 100 ] || ! kill -0 "$wm" 2>/dev/null; then
            echo "FAIL: openbox did not start"
            cat "$out/openbox.log"
            exit 1
        fi
        sleep 0.1
    done
    root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-fA-F]*\).*/\1/p')
    status=0
    for variant in scale1:QT_SCALE_FACTOR=1 dpi144:QT_FONT_DPI=144 scale2:QT_SCALE_FACTOR=2; do
        name=${variant%%:*}
        setting=${variant#*:}
        log="$out/fit-$name.log"
        env HOME="$home" QT_QPA_PLATFORM=xcb "$setting" "$program" >"$log" 2>&1 &
        pid=$!
        wid=$(WaitForWindow Mailvane 30)
        if [ -z "$wid" ]; then
            echo "FAIL ($name): no window titled Mailvane appeared"
            cat "$log"
            EndProgram "$pid" "$log"
            status=1
            continue
        fi
        if ! frame=$(FrameExtents "$wid"); then
            echo "FAIL ($name): the window manager put no frame around the window"
            EndProgram "$pid" "$log"
            status=1
            continue
        fi
        # Placed and painted: the window has settled once its picture shows.
        SaveScreenshot "$wid" "$out/window-only-$name.png" 20 >/dev/null || status=1
        set -- $(AbsoluteGeometry "$wid") $frame
        x=$1 y=$2 width=$3 height=$4 left=$5 right=$6 top=$7 bottom=$8
        echo "$name: window ${width}x${height} at $x,$y; frame left $left right $right" \
            "top $top bottom $bottom; screen ${screen_width}x${screen_height}"
        if [ $((x - left)) -lt 0 ] || [ $((y - top)) -lt 0 ] ||
            [ $((x + width + right)) -gt "$screen_width" ] ||
            [ $((y + height + bottom)) -gt "$screen_height" ]; then
            echo "FAIL ($name): the window with its frame leaves the screen"
            status=1
        fi
        SaveScreenshot "$root" "$out/window-$name.png" 20 || status=1
        EndProgram "$pid" "$log" || status=1
        rm -f "$out/window-only-$name.png"
    done
    exit "$status"
fi

program=$1
out=$2
RequireXTools
for tool in openbox xprop xwininfo awk; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed"
        exit 77
    fi
done
mkdir -p "$out"
MAILVANE_XVFB_SCREEN=${screen_width}x${screen_height}x24 RunInsideXvfb "$0" "$program" "$out"
