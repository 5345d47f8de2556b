# SPDX-License-Identifier: MIT
# Shared pieces of the checks that run the Windows programs under Wine,
# sourced by the scripts beside it. Each check works in its own scratch
# folder with its own Wine prefix (a copy of one template prefix per build
# tree), so checks can run in parallel; on exit it ends the programs it
# started by their ids, then that prefix's wineserver, and removes the
# scratch folder. A check that can't run Wine exits 77 (skipped).

# FirstProgram CANDIDATE...: the first of the paths that is an executable.
FirstProgram() {
    for candidate in "$@"; do
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            echo "$candidate"
            return 0
        fi
    done
    return 1
}

# The Wine loader for 64-bit programs. Debian's `wine` script starts the
# 32-bit loader first whenever wine32 is installed, which fails outright on
# a kernel without 32-bit support, so the 64-bit loader is called directly.
# The build tree names both (MAILVANE_WINE, MAILVANE_WINESERVER); run by
# hand, the usual places are looked at.
WineLoader() {
    FirstProgram "${MAILVANE_WINE:-}" /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null)" \
        "$(command -v wine 2>/dev/null)"
}

WineServer() {
    FirstProgram "${MAILVANE_WINESERVER:-}" /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver \
        "$(command -v wineserver 2>/dev/null)"
}

# WineSetUp TEMPLATE-DIR: makes the scratch folder, the check's prefix and
# the exit clean-up; sets WINE, WINESERVER, SCRATCH, WINEPREFIX.
WineSetUp() {
    WINE=$(WineLoader) || {
        echo "SKIPPED: Wine is not installed"
        exit 77
    }
    WINESERVER=$(WineServer) || {
        echo "SKIPPED: wineserver is not installed"
        exit 77
    }
    SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/mailvane-wine.XXXXXX")
    STARTED_PIDS=""
    trap 'WineCleanUp' EXIT
    trap 'exit 1' INT TERM
    WineTemplate "$1"
    WINEPREFIX=$SCRATCH/prefix
    WineCopyPrefix "$1" "$WINEPREFIX"
    WINEDEBUG=-all
    export WINEPREFIX WINEDEBUG
}

WineCleanUp() {
    for pid in $STARTED_PIDS; do
        kill "$pid" 2>/dev/null
    done
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        "$WINESERVER" -k 2>/dev/null
        "$WINESERVER" -w 2>/dev/null
    fi
    rm -rf "$SCRATCH"
}

# WineCopyPrefix FROM TO: a prefix of its own from the template. Wine's
# system folders are hundreds of megabytes that no check writes, so they
# are hard links; the registry files, which the wineserver rewrites, are
# real copies.
WineCopyPrefix() {
    cp -al "$1" "$2"
    for file in "$1"/*.reg "$1"/.update-timestamp; do
        [ -f "$file" ] && cp --remove-destination "$file" "$2/${file##*/}"
    done
}

# WineTemplate DIR: makes the template prefix once (under a lock, for
# checks that start together). No programs ever run in it afterwards, so a
# copy is always a complete, quiet prefix.
WineTemplate() {
    [ -f "$1/system.reg" ] && return 0
    mkdir -p "$(dirname "$1")"
    (
        flock 9
        if [ ! -f "$1/system.reg" ]; then
            rm -rf "$1.partial"
            # No Mono or Gecko: nothing here needs them, and their
            # installers would try to download them.
            WINEPREFIX="$1.partial" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" \
                "$WINE" wineboot --init >/dev/null 2>&1 </dev/null
            # Qt's offscreen platform on Windows reads its fonts from one
            # folder (QT_QPA_FONTDIR, else one beside Qt that the zip does
            # not have), and a new prefix holds no fonts: name the host's
            # sans-serif folder, the fonts the Linux tests lay out with.
            # Wine passes no QT_* variable, so it goes into the prefix's
            # own environment.
            font=$(fc-match -f '%{file}' sans-serif 2>/dev/null)
            if [ -n "$font" ]; then
                WINEPREFIX="$1.partial" WINEDEBUG=-all "$WINE" reg add 'HKCU\Environment' \
                    /v QT_QPA_FONTDIR /d "$(WinePath "$(dirname "$font")")" /f \
                    >/dev/null 2>&1 </dev/null
            fi
            WINEPREFIX="$1.partial" "$WINESERVER" -w
            mv "$1.partial" "$1"
        fi
    ) 9>"$1.lock"
    [ -f "$1/system.reg" ] || {
        echo "FAIL: could not make the Wine prefix $1"
        exit 1
    }
}

# ProbeSetUp PROBE.exe MAILVANE-BRAND.exe SOURCE-DIR QT-BIN-DIR TEMPLATE:
# the common start of the checks that brand and run the probe; sets PROBE,
# BRAND, SOURCES and FAILED, and the DLL path to the build's Qt.
ProbeSetUp() {
    PROBE=$1
    BRAND=$2
    SOURCES=$3
    WineSetUp "$5"
    WINEPATH=$(WinePath "$4")
    export WINEPATH
    FAILED=0
}

# WinePath UNIX-PATH: the same place as Wine's Z: drive sees it.
WinePath() {
    printf 'Z:%s' "$1" | tr '/' '\\'
}

# Shell functions share their callers' variables, so the helpers' own ones
# carry a prefix that no check uses.

# WineRun OUT PROGRAM ARGS...: runs a program to its end, its output in the
# file OUT (a pipe would be held open by the wineserver); returns its exit
# status.
WineRun() {
    wine_out=$1
    shift
    "$WINE" "$@" >"$wine_out" 2>&1 </dev/null
}

# WineStart OUT PROGRAM ARGS...: starts a program in the background and sets
# PID; the exit clean-up ends it.
WineStart() {
    wine_out=$1
    shift
    "$WINE" "$@" >"$wine_out" 2>&1 </dev/null &
    PID=$!
    STARTED_PIDS="$STARTED_PIDS $PID"
}

# WaitFor SECONDS COMMAND...: polls every 0.1 s until COMMAND succeeds;
# fails when the time is up.
WaitFor() {
    wait_limit=$(($1 * 10))
    shift
    wait_tries=0
    while ! "$@"; do
        wait_tries=$((wait_tries + 1))
        [ "$wait_tries" -ge "$wait_limit" ] && return 1
        sleep 0.1
    done
    return 0
}

# WaitForExit PID SECONDS: waits for a started program to end; fails when it
# is still running then.
WaitForExit() {
    WaitFor "$2" NotRunning "$1"
}

NotRunning() {
    ! kill -0 "$1" 2>/dev/null
}

Fail() {
    echo "FAIL: $*"
    FAILED=1
}

# Check WHAT EXPECTED ACTUAL
Check() {
    if [ "$2" = "$3" ]; then
        echo "ok: $1"
    else
        Fail "$1: expected '$2', got '$3'"
    fi
}

# Value KEY FILE: the value of the probe's first KEY=value report line in
# FILE (a Windows program ends its lines in CR LF).
Value() {
    sed -n "s/^$1=//p" "$2" | head -n 1 | tr -d '\r'
}
