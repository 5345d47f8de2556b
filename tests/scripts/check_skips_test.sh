#!/bin/sh
# SPDX-License-Identifier: MIT
# scripts/check-skips.sh on fixture build trees (skips/*: a LastTest.log
# as CTest writes it, and for the Windows trees the toolchain line of their
# CMakeCache.txt), read against the tree's own tests/allowed-skips.txt:
# each case must end with its exit status and name exactly the tests the
# list doesn't allow. Usage: check_skips_test.sh SOURCE-DIR
set -u
sources=$1
here=$sources/tests/scripts
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# Case FIXTURE STATUS UNLISTED...: the run over skips/FIXTURE exits STATUS
# and names the UNLISTED tests (one a line, in the log's order) as not
# allowed, and no other.
Case() {
    fixture=$1 expected=$2
    shift 2
    sh "$sources/scripts/check-skips.sh" "$here/skips/$fixture" \
        "$sources/tests/allowed-skips.txt" >"$work/out" 2>"$work/err"
    got=$?
    named=$(sed -n "s/^check-skips: \(.*\) skipped, and .* doesn't allow it$/\1/p" "$work/err")
    want=$(printf '%s\n' "$@")
    if [ "$got" -ne "$expected" ] || [ "$named" != "$want" ]; then
        echo "FAIL: $fixture: exit $got (expected $expected), named as not allowed:"
        echo "${named:-(none)}"
        echo "expected:"
        echo "${want:-(none)}"
        cat "$work/out" "$work/err"
        status=1
    else
        echo "ok: $fixture: exit $got$( [ -n "$want" ] && printf ', names %s' "$(echo $want)")"
    fi
}

# The PHP matrix skipped (its npm packages missing): a failure that names
# both versions, though the root-only skip beside them is allowed.
Case linux-matrix-skipped 1 phpmatrix.8.1 phpmatrix.8.2
# Only skips the list allows (Google Test's and a script's), next to
# passing tests whose output mentions skipping.
Case linux-listed-only 0
# The 32-bit tree where nothing 32-bit runs: all allowed there.
Case wine-i686-no-32-bit 0
# The same kind of skip in the 64-bit tree is not, nor a window test that
# skipped for a reason of its own; the icon probe and the Latin-1 case are.
Case wine-x86_64-not-run 1 app.wine.mainWindowStartsInItsDesignedState platform_test.not-run

# A tree without a log is an error of its own, not a pass.
mkdir "$work/empty"
sh "$sources/scripts/check-skips.sh" "$work/empty" "$sources/tests/allowed-skips.txt" \
    >/dev/null 2>&1
got=$?
if [ "$got" -eq 2 ]; then
    echo "ok: a tree without LastTest.log: exit 2"
else
    echo "FAIL: a tree without LastTest.log: exit $got (expected 2)"
    status=1
fi
exit $status
