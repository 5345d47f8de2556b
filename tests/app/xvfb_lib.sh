# SPDX-License-Identifier: MIT
# Shared pieces of the Xvfb checks, sourced by xvfb_screenshot.sh and
# branded_screenshot.sh. Each check runs itself a second time under its
# own virtual X server (first argument --inside); a check that can't get an
# X server exits 77 (skipped).

# Skips the check when one of the X tools is missing.
RequireXTools() {
    for tool in Xvfb xdotool xwd xwdtopnm pnmtopng ppmhist pnmfile timeout; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIPPED: $tool is not installed"
            exit 77
        fi
    done
}

# RunInsideXvfb SCRIPT ARGS...: runs "sh SCRIPT --inside ARGS..." under a
# fresh virtual X server (of the size MAILVANE_XVFB_SCREEN gives, else
# 1280x1024x24) and exits with its status. The server chooses its
# own display number (-displayfd): it takes the first one whose lock it can
# create and reports it once it accepts connections, so checks running at
# the same time (in this build or any other) never race for a display. The
# inner run touches $MAILVANE_XVFB_MARKER (a file of this run alone) so that
# a server that never started reads as skipped, not failed.
RunInsideXvfb() {
    script=$1
    shift
    xwork=$(mktemp -d)
    marker="$xwork/started"
    # Made before the server starts, so the wait below never looks for a
    # file the background job has not opened yet.
    : >"$xwork/display"
    Xvfb -displayfd 3 -screen 0 "${MAILVANE_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp \
        3>"$xwork/display" \
        >"$xwork/xvfb.log" 2>&1 &
    xpid=$!
    trap 'kill "$xpid" 2>/dev/null; rm -rf "$xwork"; exit 143' TERM INT
    tries=0
    while [ "$(wc -l <"$xwork/display")" -lt 1 ] && kill -0 "$xpid" 2>/dev/null &&
        [ "$tries" -lt 600 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
    display=$(head -n 1 "$xwork/display")
    if [ -z "$display" ]; then
        echo "SKIPPED: the virtual X server could not be started:"
        cat "$xwork/xvfb.log"
        kill "$xpid" 2>/dev/null
        wait "$xpid" 2>/dev/null
        rm -rf "$xwork"
        exit 77
    fi
    echo "virtual X server on display :$display"
    DISPLAY=":$display" MAILVANE_XVFB_MARKER="$marker" sh "$script" --inside "$@"
    status=$?
    kill "$xpid" 2>/dev/null
    wait "$xpid" 2>/dev/null
    ran=0
    [ -f "$marker" ] && ran=1
    rm -rf "$xwork"
    if [ "$ran" -eq 0 ]; then
        echo "SKIPPED: the check did not run under the virtual X server (exit $status)"
        exit 77
    fi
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
    # Scratch files of this call alone: checks run side by side.
    work=$(mktemp -d)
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
    rm -rf "$work"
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
