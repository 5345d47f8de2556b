#!/bin/sh
# SPDX-License-Identifier: MIT
# Brands a copy of the real program with mailvane-brand (the example banner
# and skin, a title and a link), starts it under a virtual X server, waits
# for its window with the branded title, checks that its skin file exists
# in its temporary folder, saves a screenshot (branded-xvfb.png in the given
# folder) and ends the program by the pid it started.
# Exits 77 (skipped) when the X tools are missing or the server can't start.
#   branded_screenshot.sh PROGRAM MAILVANE-BRAND SOURCE-DIR OUTPUT-FOLDER
set -u
. "$(dirname "$0")/xvfb_lib.sh"
title="Harbour Mail"

if [ "${1:-}" = "--inside" ]; then
    program=$2
    out=$3
    scratch=$4
    touch "$MAILVANE_XVFB_MARKER"
    TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=xcb "$program" >"$out/branded.log" 2>&1 &
    SkinFileThere() {
        [ -f "$scratch/tmp/$(basename "$program").skn" ] && return 0
        echo "FAIL: no skin file in the temporary folder"
        return 1
    }
    WINDOW_CHECK=SkinFileThere
    ShootWindow "$title" 30 $! "$out/branded.log" "$out/branded-xvfb.png" 100
    exit $?
fi

program=$1
brand=$2
sources=$3
out=$4
RequireXTools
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
RunInsideXvfb "$0" "$scratch/mailvane" "$out" "$scratch"
