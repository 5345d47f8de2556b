#!/bin/sh
# SPDX-License-Identifier: MIT
# What Windows reads from mailvane.exe before running any of it: a GUI
# program (no console window), its icon in the sizes Explorer picks from,
# the version information with the project's version, and the manifest
# with the DPI awareness and UTF-8 as the active code page. Read on this
# side with objdump and icoutils; nothing runs under Wine.
#   exe_resources.sh MAILVANE.exe OBJDUMP VERSION
set -u
program=$1
objdump=$2
version=$3

for tool in wrestool icotool python3; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "SKIPPED: $tool is not installed"
        exit 77
    }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

subsystem=$("$objdump" -p "$program" | sed -n 's/^Subsystem[[:space:]]*//p')
case "$subsystem" in
    *"Windows GUI"*) echo "ok: subsystem $subsystem" ;;
    *) fail "not a GUI program: subsystem '$subsystem'" ;;
esac

# Resource types: 14 group icon, 16 version, 24 manifest.
listing=$(wrestool -l "$program")
for type in 14 16 24; do
    echo "$listing" | grep -q -- "--type=$type " || fail "no resource of type $type: $listing"
done

wrestool -x -t14 -o "$work/icon.ico" "$program" 2>/dev/null
sizes=$(icotool -l "$work/icon.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n |
    tr '\n' ' ')
[ "$sizes" = "16 24 32 48 64 256 " ] || fail "icon sizes: expected '16 24 32 48 64 256', got '$sizes'"

wrestool -x -R -t24 "$program" >"$work/manifest.xml"
for wanted in '<activeCodePage[^>]*>UTF-8<' '<dpiAware[^>]*>true/pm<' \
    '<dpiAwareness[^>]*>PerMonitorV2<'; do
    grep -q "$wanted" "$work/manifest.xml" || fail "the manifest has no $wanted"
done

# The version block is UTF-16: its strings, read as text.
wrestool -x -R -t16 "$program" >"$work/version.bin"
strings=$(python3 -c 'import sys; print(open(sys.argv[1], "rb").read().decode("utf-16-le", "replace"))' \
    "$work/version.bin" | tr -c '[:print:]' '\n' | grep -v '^$')
for pair in "ProductName Mailvane" "ProductVersion $version" "FileVersion $version" \
    "OriginalFilename mailvane.exe"; do
    key=${pair%% *}
    value=${pair#* }
    got=$(echo "$strings" | grep -A1 -x "$key" | sed -n 2p)
    [ "$got" = "$value" ] || fail "version information $key: expected '$value', got '$got'"
done

[ "$failed" -eq 0 ] && echo "PASS" || echo "FAILED"
exit "$failed"
