#!/bin/sh
# SPDX-License-Identifier: MIT
# cmake/wine-run.sh with a stand-in for the Wine loader (a shell script
# that plays the canary and the program): a canary whose Wine start fails
# once is tried again and the program's result counts; one that never
# prints its line fails the test without running the program; a Google
# Test program that exits 0 without its summary fails. Usage:
# wine_run_test.sh SOURCE-DIR
set -u
sources=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
mkdir -p "$work/prefix"
: >"$work/prefix/system.reg"

# The loader: "--version" answers; the canary fails as many times as
# $work/canary-failures says (then prints its line, unless it says
# "never"); any other program prints what $work/program says and exits 0.
cat >"$work/wine" <<'LOADER'
#!/bin/sh
work=$(dirname "$0")
case "$1" in
    --version) echo "wine-9.0 (stand-in)"; exit 0 ;;
    *canary.exe)
        left=$(cat "$work/canary-failures")
        if [ "$left" = never ]; then exit 1; fi
        if [ "$left" -gt 0 ]; then echo $((left - 1)) >"$work/canary-failures"; exit 1; fi
        printf 'mailvane wine canary, 64-bit\r\n'; exit 0 ;;
    *) echo ran >>"$work/runs"; cat "$work/program"; exit 0 ;;
esac
LOADER
chmod +x "$work/wine"
printf '#!/bin/sh\nexit 0\n' >"$work/wineserver"
chmod +x "$work/wineserver"

# Case NAME FAILURES PROGRAM-OUTPUT STATUS RUNS: the run exits STATUS and
# ran the program RUNS times.
Case() {
    name=$1
    echo "$2" >"$work/canary-failures"
    printf '%s\n' "$3" >"$work/program"
    rm -f "$work/runs"
    sh "$sources/cmake/wine-run.sh" --wine "$work/wine" --server "$work/wineserver" \
        --prefix "$work/prefix" --canary "$work/canary.exe" --bits 64 \
        "$work/program.exe" --gtest_brief=1 >"$work/out" 2>&1
    got=$?
    runs=$( [ -f "$work/runs" ] && wc -l <"$work/runs" || echo 0)
    if [ "$got" -ne "$4" ] || [ "$runs" -ne "$5" ]; then
        echo "FAIL: $name: exit $got (expected $4), program ran $runs times (expected $5)"
        sed 's/^/    /' "$work/out"
        status=1
    else
        echo "ok: $name: exit $got, program ran $runs times"
    fi
}

summary='[  PASSED  ] 3 tests.'
Case "canary starts at once" 0 "$summary" 0 1
Case "canary's first start fails" 1 "$summary" 0 1
Case "canary's first two starts fail" 2 "$summary" 0 1
Case "canary never prints its line" never "$summary" 1 0
Case "program exits 0 without the summary" 0 "nothing" 1 1
exit $status
