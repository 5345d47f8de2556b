#!/bin/sh
# SPDX-License-Identifier: MIT
# The banner store of the Windows program under Wine, from end to end: a
# branded probe (the program's own start-up, built for Windows) is started
# with a new JPEG and its banner timer on; it stores the picture as its new
# banner block, writes temp0a0.exe beside itself and quits; temp0a0.exe
# waits until it can replace the program's file, writes the new image and
# restarts the program with "deltemp", which removes temp0a0.exe. Checks
# the program's file afterwards: the new banner block, the skin block and
# the trailer, still last, with its fields unchanged.
#   wine_banner_store.sh PROBE.exe MAILVANE-BRAND.exe SOURCE-DIR QT-BIN-DIR TEMPLATE-PREFIX
set -u
. "$(dirname "$0")/wine_lib.sh"

ProbeSetUp "$@"

for tool in ppmmake pnmtojpeg; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "SKIPPED: $tool (netpbm) is not installed"
        exit 77
    }
done

folder=$SCRATCH/program
mkdir -p "$folder"
cp "$SOURCES/examples/banner.jpg" "$SCRATCH/old.jpg"
cp "$SOURCES/examples/skins/harbour.qss" "$SCRATCH/harbour.qss"
ppmmake rgb:c0/30/20 120 40 | pnmtojpeg >"$SCRATCH/new.jpg"
new_size=$(wc -c <"$SCRATCH/new.jpg")

if ! WineRun "$SCRATCH/brand.out" "$BRAND" write "$(WinePath "$PROBE")" \
    "$(WinePath "$folder/probe.exe")" --title "Harbour Mail" --link-caption "Visit us" \
    --link-url "https://harbour.example/" --banner "$(WinePath "$SCRATCH/old.jpg")" \
    --skin "$(WinePath "$SCRATCH/harbour.qss")"; then
    echo "FAIL: mailvane-brand.exe write: $(cat "$SCRATCH/brand.out")"
    exit 1
fi
WineRun "$SCRATCH/before.out" "$BRAND" show "$(WinePath "$folder/probe.exe")"

# The restarted programs get no command line of their own choosing, and
# Wine passes no QT_* variable from this side: the prefix's own
# environment makes every program in it start offscreen.
WineRun "$SCRATCH/reg.out" reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f ||
    {
        echo "FAIL: could not set the prefix's environment: $(cat "$SCRATCH/reg.out")"
        exit 1
    }

MAILVANE_PROBE_MODE=store-banner
export MAILVANE_PROBE_MODE
WineStart "$SCRATCH/run.out" "$folder/probe.exe" "$(WinePath "$SCRATCH/new.jpg")"
first=$PID

if WaitForExit "$first" 90; then
    echo "ok: the program quit after handing its image over"
else
    Fail "the program kept running after storing the banner: $(cat "$SCRATCH/run.out")"
fi

# RestartedPid: the Wine process of the program started with "deltemp".
RestartedPid() {
    for cmdline in /proc/[0-9]*/cmdline; do
        pid=${cmdline#/proc/}
        pid=${pid%/cmdline}
        tr '\0' ' ' <"$cmdline" 2>/dev/null | grep -q 'probe\.exe.*deltemp' && echo "$pid" && return 0
    done
    return 1
}
Gone() { [ ! -e "$1" ]; }

if WaitFor 90 Gone "$folder/temp0a0.exe" && WaitFor 30 RestartedPid >/dev/null; then
    echo "ok: the restarted program removed temp0a0.exe"
else
    Fail "temp0a0.exe is still there or no program was restarted with deltemp: $(ls "$folder")"
fi
restarted=$(RestartedPid)
if [ -n "$restarted" ]; then
    STARTED_PIDS="$STARTED_PIDS $restarted"
    echo "ok: the program runs again (pid $restarted, started with deltemp)"
fi
Check "files beside the program" "probe.exe" "$(ls "$folder" | tr '\n' ' ' | sed 's/ $//')"

WineRun "$SCRATCH/after.out" "$BRAND" show "$(WinePath "$folder/probe.exe")"
Check "new banner block" "JPG2: $new_size bytes" "$(grep '^JPG2:' "$SCRATCH/after.out" | tr -d '\r')"
Check "skin block kept" "SKN: $(wc -c <"$SCRATCH/harbour.qss") bytes" \
    "$(grep '^SKN:' "$SCRATCH/after.out" | tr -d '\r')"
Check "trailer still last, fields unchanged" \
    "$(grep -E '^(trailer|field)' "$SCRATCH/before.out" | tr -d '\r' | tr '\n' '|')" \
    "$(grep -E '^(trailer|field)' "$SCRATCH/after.out" | tr -d '\r' | tr '\n' '|')"

# The restarted program reads the new block: a report run of the stored
# file shows the new picture's size.
kill "$restarted" 2>/dev/null
WaitForExit "$restarted" 30
MAILVANE_PROBE_MODE=report
WineRun "$SCRATCH/report.out" "$folder/probe.exe" -platform offscreen
Check "the stored banner is the one shown" "120x40" \
    "$(Value banner "$SCRATCH/report.out")"

[ "$FAILED" -eq 0 ] && echo "PASS" || echo "FAILED"
exit "$FAILED"
