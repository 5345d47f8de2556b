#!/bin/sh
# SPDX-License-Identifier: MIT
# The self-rewrite under Windows semantics, as real processes under Wine:
# copies of the cross-built selfimage_driver hand a changed image to the
# temporary copy, which has to wait for the old program to quit; the
# restarted program removes the temporary copy; a temporary copy without a
# parameter writes nothing; and a read-only program on a CD-ROM drive D:
# moves to C:\N\N (run as an unprivileged user, since Wine run by root
# writes read-only files all the same).
#
#   wine-handover.sh CASE DRIVER.exe WINE_LOADER WINESERVER PREFIX SCRATCH
#
# CASE is commit, no-target or relocation. Every program started is ended
# by its Windows process id (taskkill), and the relocation's own prefix by
# wineserver -k. Exit 0 passed, 77 skipped (with the reason), 1 failed.
set -u

case_name=$1
driver=$2
wine=$3
server=$4
prefix=$5
scratch=$6

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
skip() {
    echo "SKIPPED: $*" >&2
    exit 77
}

"$wine" --version >/dev/null 2>&1 || skip "the Wine loader $wine can't run on this machine"

export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY

# The Windows form of a Linux path: Wine shows / as drive Z:.
windows_path() {
    printf 'Z:%s' "$1" | tr '/' '\\'
}

# Runs a Windows program; its output goes to a file, never to a pipe that
# Wine's services would keep open. As: a setpriv prefix for another user.
as=""
run() {
    output=$1
    shift
    $as "$wine" "$@" >"$output" 2>&1 </dev/null
}

# Ends, by their Windows ids, the logged programs whose lines match the
# pattern: those that stay running. Programs that ended by themselves are
# left alone, as their ids may belong to another test's program by now.
ended=""
end_started() {
    [ -f "$log" ] || return 0
    for pid in $(grep "$keep_running" "$log" | cut -f1); do
        case " $ended " in *" $pid "*) continue ;; esac
        ended="$ended $pid"
        $as "$wine" taskkill /F /PID "$pid" >/dev/null 2>&1 </dev/null
    done
}

# Runs the command every 0.1 s until it succeeds; false after 30 s.
wait_until() {
    tries=0
    until "$@"; do
        tries=$((tries + 1))
        [ "$tries" -gt 300 ] && return 1
        sleep 0.1
    done
}

# Waits until the log holds a line matching the pattern.
wait_for_start() {
    wait_until grep -q "$1" "$log"
}

temporary_copy_running() {
    grep -qsF "$wfolder\temp0a0.exe" /proc/[0-9]*/cmdline
}

temporary_copy_gone() {
    [ ! -e "$folder/temp0a0.exe" ]
}

four_starts() {
    [ "$(starts)" -ge 4 ]
}

starts() {
    [ -f "$log" ] && wc -l <"$log" || echo 0
}

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
log="$scratch/log/starts.log"
mkdir -p "$scratch/log"
export MAILVANE_DRIVER_LOG="$(windows_path "$log")"

# The tree's own prefix, and a folder holding the driver under the name
# given; the logged programs that match the pattern are ended at the end.
in_shared_prefix() {
    export WINEPREFIX="$prefix"
    keep_running=$2
    trap end_started EXIT
    folder="$scratch/folder"
    mkdir -p "$folder"
    cp "$driver" "$folder/$1"
}

case "$case_name" in
commit)
    in_shared_prefix formtool.exe 'deltemp	temp0a0.exe$'
    old=$(md5sum <"$folder/formtool.exe")
    wfolder=$(windows_path "$folder")
    # The old program stays six seconds after starting the temporary copy:
    # meanwhile its file can't be deleted or replaced.
    (
        cd "$folder" && export MAILVANE_DRIVER_LINGER_MS=6000 &&
            run "$scratch/first.out" formtool.exe --commit Banner "new banner data"
    ) &
    first=$!
    wait_for_start "formtool.exe	0	--commit" || fail "the program did not start: $(cat "$log")"
    # The temporary copy logs its start only once its start-up routine has
    # finished, so it is looked for among the running processes (Wine
    # gives each the Windows path of its program as its command line).
    wait_until temporary_copy_running || fail "the temporary copy was not started"
    sleep 1
    kill -0 "$first" 2>/dev/null || fail "the old program did not stay as asked"
    [ "$(md5sum <"$folder/formtool.exe")" = "$old" ] ||
        fail "the running program's file was replaced while it ran"
    grep -q "formtool.exe	0	deltemp" "$log" && fail "the program restarted while the old one ran"
    temporary_copy_running || fail "the temporary copy did not wait for the old program"
    wait "$first" || fail "the old program failed: $(cat "$scratch/first.out")"
    # The temporary copy names itself, so the restarted program removes the
    # copy under the name it ran as.
    wait_for_start "formtool.exe	0	deltemp	temp0a0.exe$" ||
        fail "the program was not restarted with deltemp: $(cat "$log")"
    wait_until temporary_copy_gone || fail "the restarted program did not remove the temporary copy"
    [ "$(ls -A "$folder")" = "formtool.exe" ] ||
        fail "the folder holds more than the program: $(ls -A "$folder")"
    grep -q "new banner data" "$folder/formtool.exe" || fail "the new image did not land"
    [ "$(cut -f2- "$log")" = "$(printf '%s\t0\t--commit\tBanner\tnew banner data\n%s\t1\t%s\n%s\t0\tdeltemp\ttemp0a0.exe' \
        "$wfolder\\formtool.exe" "$wfolder\\temp0a0.exe" formtool.exe "$wfolder\\formtool.exe")" ] ||
        fail "unexpected starts: $(cat "$log")"
    echo "passed: the temporary copy waited for the old program, replaced it and restarted it;" \
        "the restarted program removed the temporary copy"
    ;;
no-target)
    in_shared_prefix temp0a0.exe '.'
    before=$(md5sum <"$folder/temp0a0.exe")
    (cd "$folder" && run "$scratch/out" temp0a0.exe)
    status=$?
    [ "$status" -eq 1 ] || fail "exit $status instead of 1: $(cat "$scratch/out")"
    grep -q "without the name of the program to replace" "$scratch/out" ||
        fail "no reason given: $(cat "$scratch/out")"
    [ "$(ls -A "$folder")" = "temp0a0.exe" ] || fail "something was written: $(ls -A "$folder")"
    [ "$(md5sum <"$folder/temp0a0.exe")" = "$before" ] || fail "the copy itself was changed"
    [ "$(starts)" -eq 0 ] || fail "something was started: $(cat "$log")"
    echo "passed: a temporary copy without a parameter wrote nothing and said why"
    ;;
relocation)
    [ "$(id -u)" -eq 0 ] ||
        skip "the program must belong to another user than the one running it, which needs root"
    command -v setpriv >/dev/null 2>&1 || skip "setpriv (util-linux) is not installed"
    user=65534
    as="setpriv --reuid=$user --regid=$user --clear-groups"
    $as true 2>/dev/null || skip "setpriv can't switch to user $user here"
    $as test -x "$scratch" || skip "user $user can't reach the build tree at $scratch"
    keep_running='^[0-9]*	C:'

    # Its own prefix and home, owned by that user: Wine refuses a prefix
    # that belongs to someone else. It is kept between runs (making one
    # takes the longest).
    own="$prefix-user$user"
    mkdir -p "$own" "$own.home"
    chown "$user:$user" "$own" "$own.home" "$scratch/log"
    export WINEPREFIX="$own" HOME="$own.home"
    trap 'end_started; $as "$server" -k >/dev/null 2>&1' EXIT
    if [ ! -f "$own/system.reg" ]; then
        WINEDLLOVERRIDES="mscoree=;mshtml=" run "$scratch/boot.out" wineboot --init ||
            fail "the prefix for user $user could not be made: $(cat "$scratch/boot.out")"
        $as "$server" --wait
    fi
    rm -rf "$own/drive_c/formtool.exe"

    # The CD-ROM: a folder of root's, the program in it read-only, mapped
    # as D: of type CD-ROM.
    cd_dir="$scratch/cdrom"
    mkdir -p "$cd_dir"
    cp "$driver" "$cd_dir/formtool.exe"
    chmod 0444 "$cd_dir/formtool.exe"
    chmod 0555 "$cd_dir"
    rm -f "$own/dosdevices/d:"
    ln -s "$cd_dir" "$own/dosdevices/d:"
    chown -h "$user:$user" "$own/dosdevices/d:"
    run "$scratch/reg.out" reg add 'HKLM\Software\Wine\Drives' /v d: /d cdrom /f /reg:64 ||
        fail "drive D: could not be made a CD-ROM: $(cat "$scratch/reg.out")"

    relocated="$own/drive_c/formtool.exe/formtool.exe"
    run "$scratch/first.out" 'D:\formtool.exe' || fail "the first start failed: $(cat "$scratch/first.out")"
    wait_for_start '^[0-9]*	C:\\formtool.exe\\formtool.exe	0$' ||
        fail "the relocated copy was not started: $(cat "$log")"
    [ "$(sed -n 1p "$log" | cut -f2-3)" = "$(printf 'D:\\formtool.exe\t1')" ] ||
        fail "the program on D: did not ask to quit: $(cat "$log")"
    cmp -s "$driver" "$relocated" || fail "the relocated copy is not the program"
    [ "$(ls -A "$cd_dir")" = "formtool.exe" ] || fail "something was written on the CD-ROM"
    [ "$(ls -A "$own/drive_c/formtool.exe")" = "formtool.exe" ] ||
        fail "the new folder holds more than the copy: $(ls -A "$own/drive_c/formtool.exe")"
    end_started

    # A second start runs the copy that is there, as it is.
    printf 'relocated earlier' >>"$relocated"
    marked=$(md5sum <"$relocated")
    run "$scratch/second.out" 'D:\formtool.exe' ||
        fail "the second start failed: $(cat "$scratch/second.out")"
    wait_until four_starts
    [ "$(sed -n 3,4p "$log" | cut -f2-3)" = "$(printf 'D:\\formtool.exe\t1\nC:\\formtool.exe\\formtool.exe\t0')" ] ||
        fail "the second start did not hand over to the copy: $(cat "$log")"
    [ "$(md5sum <"$relocated")" = "$marked" ] || fail "the existing copy was written again"
    echo "passed: the read-only program on the CD-ROM D: moved to C:\\formtool.exe\\formtool.exe" \
        "once and started the copy; the second start ran the existing copy"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
