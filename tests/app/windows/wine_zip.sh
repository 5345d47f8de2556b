#!/bin/sh
# SPDX-License-Identifier: MIT
# The Windows zip in a fresh Wine prefix: unpacks it onto drive C:, checks
# that it holds exactly the programs, the Qt DLLs and plugins they load,
# the README and the licence, and starts the programs from there with no
# other folder on the path. mailvane.exe runs offscreen, branded by the
# zip's own mailvane-brand.exe with a skin, so the skin file in %TEMP%
# proves that its window came up; every DLL it loaded must come from the
# unpacked folder or from Wine's own system folder.
#   wine_zip.sh ZIP TEMPLATE-PREFIX
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_lib.sh"

zip=$1
command -v python3 >/dev/null 2>&1 || {
    echo "SKIPPED: python3 is not there to unpack the zip"
    exit 77
}
[ -f "$zip" ] || {
    echo "FAIL: no zip at $zip"
    exit 1
}
WineSetUp "$2"
unset WINEPATH
FAILED=0

top=$(basename "$zip" .zip)
drive_c=$WINEPREFIX/drive_c
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$drive_c"
folder=$drive_c/$top
[ -d "$folder" ] || {
    echo "FAIL: the zip holds no folder $top"
    exit 1
}

listing=$(cd "$folder" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
expected="LICENSE Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll README.txt mailvane-brand.exe mailvane-gen.exe mailvane.exe platforms/qoffscreen.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll "
Check "the zip's files" "$expected" "$listing"

win_folder="C:\\$top"
cp "$here/../../../examples/skins/harbour.qss" "$drive_c/skin.qss"
WineRun "$SCRATCH/brand.out" "$folder/mailvane-brand.exe" write "$win_folder\\mailvane.exe" \
    "$win_folder\\branded.exe" --title "Zip Start" --skin 'C:\skin.qss'
Check "mailvane-brand.exe from the zip" 0 "$?"

WineRun "$SCRATCH/gen.out" "$folder/mailvane-gen.exe" --script 'C:\contact.php' \
    --to webmaster@example.com
Check "mailvane-gen.exe from the zip" 0 "$?"
grep -q '<form' "$SCRATCH/gen.out" || Fail "mailvane-gen.exe printed no form: $(cat "$SCRATCH/gen.out")"
[ -s "$drive_c/contact.php" ] || Fail "mailvane-gen.exe wrote no script"

# The window program, offscreen (Wine passes no QT_* variable, so it is
# named on the command line), with Wine reporting each DLL it loads.
WINEDEBUG=+loaddll
export WINEDEBUG
cd "$folder" || exit 1
WineStart "$SCRATCH/run.out" "$folder/branded.exe" -platform offscreen
skin="$drive_c/users/$(id -un)/Temp/branded.skn"
if WaitFor 90 test -f "$skin"; then
    echo "ok: mailvane.exe from the zip started and wrote its skin file"
else
    Fail "mailvane.exe from the zip did not come up: $(grep -v 'Loaded' "$SCRATCH/run.out" | head -20)"
fi
if kill -0 "$PID" 2>/dev/null; then
    echo "ok: it keeps running"
else
    Fail "it ended by itself"
fi
kill "$PID" 2>/dev/null
WaitForExit "$PID" 30

# Loaded DLLs: Wine's own builtins and system folder are Windows itself;
# everything else must come from the zip's folder.
dlls=$(python3 - "$SCRATCH/run.out" "C:\\$top\\" <<'PY'
import re, sys
seen = set()
for line in open(sys.argv[1], errors="replace"):
    found = re.search(r'Loaded L"([^"]*)"', line)
    if found:
        seen.add(found.group(1).replace("\\\\", "\\"))
folder = sys.argv[2].lower()
qt = [p for p in seen if re.search(r"qt6\w*\.dll$", p.lower())]
foreign = sorted(p for p in seen
                 if not p.lower().startswith("c:\\windows\\") and not p.lower().startswith(folder))
print("qt=%d" % len(qt))
for p in foreign:
    print("foreign=" + p)
PY
)
Check "DLLs from outside the zip's folder" "" "$(echo "$dlls" | sed -n 's/^foreign=//p')"
qt_loaded=$(echo "$dlls" | sed -n 's/^qt=//p')
[ "${qt_loaded:-0}" -ge 3 ] || Fail "the Qt DLLs were not seen loading (${qt_loaded:-none})"

[ "$FAILED" -eq 0 ] && echo "PASS" || echo "FAILED"
exit "$FAILED"
