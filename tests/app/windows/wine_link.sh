#!/bin/sh
# SPDX-License-Identifier: MIT
# The branded program's link under Wine, with Qt's windows platform plugin
# on a virtual X server (the offscreen platform opens no addresses): a
# click on the link goes through Windows' shell to Wine's browser
# launcher, which starts the desktop's xdg-open, here a stand-in on the
# PATH that writes down what it was given. The address must arrive whole.
#   wine_link.sh PROBE.exe MAILVANE-BRAND.exe SOURCE-DIR QT-BIN-DIR TEMPLATE-PREFIX
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../xvfb_lib.sh"
. "$here/wine_lib.sh"

if [ "${1:-}" != "--inside" ]; then
    RequireXTools
    WineLoader >/dev/null || {
        echo "SKIPPED: Wine is not installed"
        exit 77
    }
    RunInsideXvfb "$0" "$@"
fi
shift
touch "$MAILVANE_XVFB_MARKER"
ProbeSetUp "$@"

address="https://harbour.example/contact?a=1&b=2&name=J%C3%BCrgen"
mkdir -p "$SCRATCH/bin"
cat >"$SCRATCH/bin/xdg-open" <<OPEN
#!/bin/sh
printf '%s\n' "\$@" >"$SCRATCH/opened.partial" && mv "$SCRATCH/opened.partial" "$SCRATCH/opened"
OPEN
chmod +x "$SCRATCH/bin/xdg-open"
PATH="$SCRATCH/bin:$PATH"
export PATH

if ! WineRun "$SCRATCH/brand.out" "$BRAND" write "$(WinePath "$PROBE")" \
    "$(WinePath "$SCRATCH/link.exe")" --title "Harbour Mail" --link-caption "Visit the harbour" \
    --link-url "$address"; then
    echo "FAIL: mailvane-brand.exe write: $(cat "$SCRATCH/brand.out")"
    exit 1
fi

MAILVANE_PROBE_MODE=open-link
export MAILVANE_PROBE_MODE
WineRun "$SCRATCH/link.out" "$SCRATCH/link.exe"
Check "exit status" 0 "$?"
Check "the link's address" "$address" "$(Value url "$SCRATCH/link.out")"
Check "the link was clicked" "1" "$(Value link_clicked "$SCRATCH/link.out")"
if WaitFor 30 test -f "$SCRATCH/opened"; then
    Check "the browser was given the address, whole" "$address" "$(cat "$SCRATCH/opened")"
else
    Fail "no browser was started for the link: $(cat "$SCRATCH/link.out")"
fi

[ "$FAILED" -eq 0 ] && echo "PASS" || echo "FAILED"
exit "$FAILED"
