# Shared pieces of the Xvfb checks, sourced by xvfb_screenshot.sh and
# branded_screenshot.sh. Each check runs itself a second time inside
# xvfb-run (first argument --inside); a check that can't get an X server
# exits 77 (skipped).

# Skips the check when one of the X tools is missing.
RequireXTools() {
    for tool in xvfb-run xdotool xwd xwdtopnm pnmtopng ppmhist pnmfile timeout; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIPPED: $tool is not installed"
            exit 77
        fi
    done
}

# RunInsideXvfb SCRIPT OUT ARGS...: runs "sh SCRIPT --inside ARGS..." under a
# fresh virtual X server and exits with its status. The inner run marks OUT
# so that a server that never started reads as skipped, not failed.
RunInsideXvfb() {
    script=$1
    marker="$2/.xvfb-started"
    shift 2
    rm -f "$marker"
    xvfb-run -a -s "-screen 0 1280x1024x24" sh "$script" --inside "$@"
    status=$?
    if [ ! -f "$marker" ]; then
        echo "SKIPPED: the virtual X server could not be started (xvfb-run exit $status)"
        exit 77
    fi
    rm -f "$marker"
    exit "$status"
}

# WaitForWindow TITLE [SECONDS]: prints the id of the visible window with
# exactly that title, or nothing after 30 seconds (or SECONDS).
WaitForWindow() {
    timeout "${2:-30}" xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

# ShootWindow TITLE SECONDS PID LOG SHOT MIN-COLOURS: waits for the window,
# saves its screenshot and ends the program by its pid; WINDOW_CHECK, when
# set, names a command that must succeed once the window is there. Returns
# non-zero when any step failed.
ShootWindow() {
    shot_status=0
    wid=$(WaitForWindow "$1" "$2")
    if [ -z "$wid" ]; then
        echo "FAIL: no window titled $1 appeared"
        cat "$4"
        shot_status=1
    else
        xdotool getwindowgeometry "$wid"
        if [ -n "${WINDOW_CHECK:-}" ] && ! "$WINDOW_CHECK"; then
            shot_status=1
        fi
        SaveScreenshot "$wid" "$5" "$6" || shot_status=1
    fi
    EndProgram "$3" "$4" || shot_status=1
    return "$shot_status"
}

# SaveScreenshot WINDOW SHOT MIN-COLOURS: saves the window as a PNG. The
# window is mapped before it is painted, so the picture is retaken until it
# shows more than MIN-COLOURS colours (bounded number of tries).
SaveScreenshot() {
    work=$(dirname "$2")
    tries=0
    colours=0
    while [ "$tries" -lt 50 ]; do
        xwd -id "$1" -silent >"$work/window.xwd" 2>/dev/null &&
            xwdtopnm "$work/window.xwd" 2>/dev/null >"$work/window.pnm" &&
            colours=$(ppmhist -noheader "$work/window.pnm" 2>/dev/null | wc -l)
        [ "$colours" -gt "$3" ] && break
        tries=$((tries + 1))
        sleep 0.2
    done
    result=1
    if [ "$colours" -gt "$3" ] && pnmtopng "$work/window.pnm" >"$2" 2>/dev/null; then
        echo "screenshot: $2 ($(pnmfile "$work/window.pnm" | cut -d: -f2-))"
        result=0
    else
        echo "FAIL: could not take a screenshot of the window"
    fi
    rm -f "$work/window.xwd" "$work/window.pnm"
    return "$result"
}

# EndProgram PID LOG: fails when the program ended by itself (showing its
# log), then ends it by its pid.
EndProgram() {
    result=0
    if ! kill -0 "$1" 2>/dev/null; then
        echo "FAIL: the program ended by itself:"
        cat "$2"
        result=1
    fi
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    return "$result"
}
