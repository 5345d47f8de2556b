#!/bin/sh
# SPDX-License-Identifier: MIT
# The installed program run by a normal user: installs the build into a
# root-owned folder (files 0755, folders 0755), then runs it as "nobody"
# with a home folder of its own and checks that
#   - the program starts and keeps running (a program that relocated itself
#     would start its copy and quit at once), and makes no copy in HOME;
#   - the save dialog of Build opens in the home folder;
#   - storing a banner fails with an error box naming the program file;
#   - the installed files are unchanged and nothing was added beside them.
# Exits 77 (skipped) unless run as root with setpriv and a "nobody" user.
#   installed_user_check.sh BUILD-DIR BRAND-PROBE SOURCE-DIR
set -u
build=$1
probe=$2
sources=$3

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: needs root to install root-owned files and to run as nobody"
    exit 77
fi
for tool in setpriv sha256sum timeout; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIPPED: $tool is not installed"; exit 77; }
done
if ! id nobody >/dev/null 2>&1; then
    echo "SKIPPED: there is no user nobody"
    exit 77
fi

root=$(mktemp -d)
home=$(mktemp -d)
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null; done
    rm -rf "$root" "$home"
}
trap cleanup EXIT
chmod 0755 "$root"
umask 022
cmake --install "$build" --prefix "$root/usr" >/dev/null || { echo "FAIL: install"; exit 1; }
cp "$probe" "$root/usr/bin/mailvane-probe"
chmod 0755 "$root/usr/bin/mailvane-probe"
chown -R root:root "$root"
mkdir "$home/tmp"
chown -R nobody "$home"
chmod 0700 "$home"

snapshot() {
    (cd "$root" && find . -printf '%p %m %u\n' | sort && find . -type f -exec sha256sum {} + | sort)
}
before=$(snapshot)
status=0
Fail() {
    echo "FAIL: $1"
    [ -n "${2:-}" ] && cat "$2"
    status=1
}
Stop() {
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

AsNobody() {
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
        env -i HOME="$home" TMPDIR="$home/tmp" PATH=/usr/bin:/bin \
        QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$home/tmp" "$@"
}

# WaitFor FILE TEXT SECONDS: true once FILE holds TEXT.
WaitFor() {
    tries=0
    while [ "$tries" -lt $(($3 * 10)) ]; do
        grep -q -- "$2" "$1" 2>/dev/null && return 0
        tries=$((tries + 1))
        sleep 0.1
    done
    return 1
}

# 1. The installed program starts and stays.
AsNobody "$root/usr/bin/mailvane" >"$home/tmp/run.log" 2>&1 &
pid=$!
pids="$pids $pid"
sleep 3
kill -0 "$pid" 2>/dev/null && echo "ok: the installed program runs as nobody" ||
    Fail "the installed program ended by itself:" "$home/tmp/run.log"
Stop "$pid"
[ -e "$home/mailvane" ] && Fail "the program relocated itself to $home/mailvane"

# 2. The save dialog starts in the home folder.
AsNobody MAILVANE_PROBE_MODE=save-dialog \
    timeout 30 "$root/usr/bin/mailvane-probe" >"$home/tmp/save.log" 2>&1
folder=$(sed -n 's/^save_dialog_folder=//p' "$home/tmp/save.log")
[ "$folder" = "$home" ] && echo "ok: the save dialog opens in the home folder" ||
    Fail "the save dialog opened in '$folder', not in $home:" "$home/tmp/save.log"

# 3. Storing a banner is refused with an error box.
cp "$sources/examples/banner.jpg" "$home/tmp/banner.jpg"
chown nobody "$home/tmp/banner.jpg"
AsNobody MAILVANE_PROBE_MODE=store-banner "$root/usr/bin/mailvane-probe" "$home/tmp/banner.jpg" \
    >"$home/tmp/store.log" 2>&1 &
pid=$!
pids="$pids $pid"
if WaitFor "$home/tmp/store.log" "^error_box=" 30; then
    message=$(sed -n 's/^error_box=//p' "$home/tmp/store.log")
    case "$message" in
        *"$root/usr/bin/mailvane-probe"*"can't be changed by this user"*)
            echo "ok: storing a banner is refused: $message" ;;
        *) Fail "unexpected error box: $message" ;;
    esac
else
    Fail "no error box when storing a banner:" "$home/tmp/store.log"
fi
Stop "$pid"

# 4. The installation is exactly as it was.
after=$(snapshot)
if [ "$before" = "$after" ]; then
    echo "ok: nothing changed or added in the installed folders"
else
    echo "$before" >"$home/tmp/before"
    echo "$after" >"$home/tmp/after"
    diff "$home/tmp/before" "$home/tmp/after" >"$home/tmp/changes"
    Fail "the installed folders changed:" "$home/tmp/changes"
fi
exit "$status"
