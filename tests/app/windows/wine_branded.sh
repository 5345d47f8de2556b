#!/bin/sh
# SPDX-License-Identifier: MIT
# The branding of the Windows program under Wine: copies of the probe (the
# program's own start-up with a report, built for Windows) branded by the
# Windows mailvane-brand.exe and run offscreen. Checks the trailer fields,
# the banner, the skin file in %TEMP% while the program runs and gone once
# its window has closed, the next free skin name for a second instance, and
# a copy without any branding.
#   wine_branded.sh PROBE.exe MAILVANE-BRAND.exe SOURCE-DIR QT-BIN-DIR TEMPLATE-PREFIX
set -u
. "$(dirname "$0")/wine_lib.sh"

ProbeSetUp "$@"

folder=$SCRATCH/program
mkdir -p "$folder"
cp "$SOURCES/examples/banner.jpg" "$SCRATCH/banner.jpg"
cp "$SOURCES/examples/skins/harbour.qss" "$SCRATCH/harbour.qss"
temp="$WINEPREFIX/drive_c/users/$(id -un)/Temp"

# Brand NAME ARGS...: folder/NAME from the probe, by mailvane-brand.exe.
Brand() {
    name=$1
    shift
    if ! WineRun "$SCRATCH/brand.out" "$BRAND" write "$(WinePath "$PROBE")" \
        "$(WinePath "$folder/$name")" "$@"; then
        Fail "mailvane-brand.exe write $name: $(cat "$SCRATCH/brand.out")"
        return 1
    fi
}

# HoldProbe NAME OUT RELEASE: starts folder/NAME offscreen; it reports, then
# keeps its window open until the file RELEASE exists.
HoldProbe() {
    MAILVANE_PROBE_MODE=hold
    MAILVANE_PROBE_RELEASE=$(WinePath "$3")
    export MAILVANE_PROBE_MODE MAILVANE_PROBE_RELEASE
    WineStart "$2" "$folder/$1" -platform offscreen
    if ! WaitFor 60 grep -q '^reported=1' "$2"; then
        Fail "$1 did not report: $(cat "$2")"
        return 1
    fi
}

# SkinPath REPORT: the skin file the report names, as a path on this side.
SkinPath() {
    windows=$(Value skin_file "$1")
    [ -n "$windows" ] || return 0
    printf '%s/drive_c/%s' "$WINEPREFIX" "${windows#C:\\}" | tr '\\' '/'
}

# --- the program with trailer, banner and skin ------------------------------
echo "== trailer, banner and skin"
if Brand branded.exe --title "Harbour Mail" --link-caption "Visit the harbour" \
    --link-url "https://harbour.example/contact?a=1&b=2" \
    --banner "$(WinePath "$SCRATCH/banner.jpg")" --skin "$(WinePath "$SCRATCH/harbour.qss")"; then
    WineRun "$SCRATCH/show.out" "$BRAND" show "$(WinePath "$folder/branded.exe")"
    Check "show: trailer" "trailer: yes" "$(sed -n 1p "$SCRATCH/show.out" | tr -d '\r')"
    Check "show: banner block" "JPG2: $(wc -c <"$SCRATCH/banner.jpg") bytes" \
        "$(grep '^JPG2:' "$SCRATCH/show.out" | tr -d '\r')"
    Check "show: skin block" "SKN: $(wc -c <"$SCRATCH/harbour.qss") bytes" \
        "$(grep '^SKN:' "$SCRATCH/show.out" | tr -d '\r')"

    first=$SCRATCH/first.out
    if HoldProbe branded.exe "$first" "$SCRATCH/release-first"; then
        first_pid=$PID
        Check "title" "Harbour Mail" "$(Value title "$first")"
        Check "caption" "Harbour Mail" "$(Value caption "$first")"
        Check "link caption" "Visit the harbour" "$(Value link "$first")"
        Check "link address" "https://harbour.example/contact?a=1&b=2" "$(Value url "$first")"
        Check "banner size" "393x57" "$(Value banner "$first")"
        # The box is the banner's size scaled with the window's font, as
        # high as that and at least as wide (it spans the window).
        design=$(Value design_label "$first")
        box=$(Value label "$first")
        Check "banner box height" "${design#*x}" "${box#*x}"
        if [ -n "$box" ] && [ "${box%x*}" -ge "${design%x*}" ]; then
            echo "ok: banner box width ${box%x*} >= ${design%x*}"
        else
            Fail "banner box width: '${box%x*}' is less than '${design%x*}'"
        fi
        Check "skin active" "1" "$(Value skin_active "$first")"
        Check "application style sheet" "1" "$(Value app_sheet "$first")"
        Check "skin file named in %TEMP%" 'C:\users\'"$(id -un)"'\Temp\branded.skn' \
            "$(Value skin_file "$first")"
        skin=$(SkinPath "$first")
        if [ -n "$skin" ] && cmp -s "$skin" "$SCRATCH/harbour.qss"; then
            echo "ok: the skin file holds the skin while the program runs"
        else
            Fail "no skin file with the skin at '$skin' while the program runs"
        fi

        # A second instance takes the next free name and removes only its own.
        second=$SCRATCH/second.out
        if HoldProbe branded.exe "$second" "$SCRATCH/release-second"; then
            Check "second instance's skin file" 'C:\users\'"$(id -un)"'\Temp\branded1.skn' \
                "$(Value skin_file "$second")"
            second_pid=$PID
            touch "$SCRATCH/release-second"
            WaitForExit "$second_pid" 30 || Fail "the second instance did not end"
            Check "second instance closed" "1" "$(Value closed "$second")"
            [ -f "$temp/branded1.skn" ] && Fail "the second instance left its skin file"
            [ -f "$skin" ] || Fail "the second instance removed the first one's skin file"
        fi

        touch "$SCRATCH/release-first"
        WaitForExit "$first_pid" 30 || Fail "the program did not end after closing"
        Check "window closed" "1" "$(Value closed "$first")"
        Check "skin off after closing" "0" "$(Value closed_skin_active "$first")"
        Check "style sheet gone after closing" "0" "$(Value closed_app_sheet "$first")"
        if [ -e "$skin" ]; then
            Fail "the skin file is still there after closing"
        else
            echo "ok: the skin file is gone after closing"
        fi
        Check "error boxes" "" "$(Value error_box "$first")"
    fi
fi

# --- fewer trailer fields, and no branding at all -----------------------------
for case in "one field|Only title|Vist my website" "none|Mailvane|Vist my website"; do
    name=${case%%|*}
    rest=${case#*|}
    title=${rest%%|*}
    link=${rest#*|}
    echo "== trailer: $name"
    exe="plain-$(echo "$name" | tr ' ' '-').exe"
    if [ "$name" = none ]; then
        cp "$PROBE" "$folder/$exe"
    else
        Brand "$exe" --title "$title" || continue
    fi
    out=$SCRATCH/$exe.out
    MAILVANE_PROBE_MODE=report
    export MAILVANE_PROBE_MODE
    WineRun "$out" "$folder/$exe" -platform offscreen
    status=$?
    Check "$name: exit status" 0 "$status"
    Check "$name: title" "$title" "$(Value title "$out")"
    Check "$name: caption" "$title" "$(Value caption "$out")"
    Check "$name: link caption" "$link" "$(Value link "$out")"
    Check "$name: link address" "" "$(Value url "$out")"
    Check "$name: banner" "none" "$(Value banner "$out")"
    Check "$name: skin file" "" "$(Value skin_file "$out")"
    Check "$name: closed" "1" "$(Value closed "$out")"
done
if ls "$temp"/*.skn >/dev/null 2>&1; then
    Fail "skin files left in %TEMP%: $(ls "$temp"/*.skn)"
fi

[ "$FAILED" -eq 0 ] && echo "PASS" || echo "FAILED"
exit "$FAILED"
