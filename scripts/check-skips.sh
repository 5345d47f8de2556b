#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails when the last CTest run in a build tree skipped a test that
# tests/allowed-skips.txt doesn't name, so that a suite can't pass by
# skipping. Usage: check-skips.sh BUILD_DIR [ALLOWED_LIST]
#
# It reads BUILD_DIR/Testing/Temporary/LastTest.log. That log writes
# "Test Passed." for a test that exited with its SKIP_RETURN_CODE, so a
# skip is known by what the test printed, as every skip in this tree
# prints its reason:
#   - CTest's own "Skip regular expression found in output" (Google Test
#     cases, registered one by one with a skip expression);
#   - a line starting "SKIPPED" or "skipped:" (the scripts and Wine's
#     wrapper, which exit 77 after it);
#   - a line starting "SKIP   :" (a Qt test function that skipped).
# A list entry names the trees it holds for (see the list's head); the
# tree is told by its CMakeCache.txt: a mingw-w64 toolchain makes it a
# Windows tree tested under Wine (wine, and wine-i686 or wine-x86_64),
# anything else the Linux tree (linux).
# Exit status: 0 when every skip is listed, 1 when one isn't (each named on
# stderr), 2 when the log or the list can't be read.
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD_DIR [ALLOWED_LIST]" >&2
    exit 2
fi
log=$1/Testing/Temporary/LastTest.log
list=${2:-$(dirname "$0")/../tests/allowed-skips.txt}
for file in "$log" "$list"; do
    if [ ! -r "$file" ]; then
        echo "check-skips: $file can't be read" >&2
        exit 2
    fi
done

cache=$1/CMakeCache.txt
trees="all linux"
if [ -r "$cache" ]; then
    arch=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=.*toolchain-\(.*\)-w64-mingw32\.cmake$/\1/p' "$cache")
    if [ -n "$arch" ]; then
        trees="all wine wine-$arch"
    fi
fi

# The names of the tests that skipped, one a line.
skipped=$(awk '
    /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); name = $0; skip = 0; next }
    name == "" { next }
    /^Skip regular expression found in output/ { skip = 1 }
    /^[[:space:]]*SKIPPED/ || /^[[:space:]]*skipped:/ || /^SKIP +: / { skip = 1 }
    index($0, "\"" name "\" end time:") == 1 {
        if (skip) print name
        name = ""
    }
' "$log")

# Each entry: "TREE PATTERN: reason", PATTERN a shell pattern on CTest
# names. Prints the reason of the first entry for this tree that names the
# test.
ReasonFor() {
    while IFS= read -r entry; do
        case $entry in '' | '#'*) continue ;; esac
        tree=${entry%%[[:space:]]*}
        case " $trees " in *" $tree "*) ;; *) continue ;; esac
        rest=${entry#"$tree"}
        rest=${rest#"${rest%%[![:space:]]*}"}
        pattern=${rest%%: *}
        # The pattern is matched as a pattern, not as a literal string.
        # shellcheck disable=SC2254
        case $1 in $pattern) echo "${rest#*: }"; return 0 ;; esac
    done <"$list"
    return 1
}

unlisted=0
allowed=0
if [ -n "$skipped" ]; then
    while IFS= read -r test; do
        if reason=$(ReasonFor "$test"); then
            allowed=$((allowed + 1))
            echo "check-skips: $test skipped (allowed: $reason)"
        else
            unlisted=$((unlisted + 1))
            echo "check-skips: $test skipped, and $list doesn't allow it" >&2
        fi
    done <<EOF
$skipped
EOF
fi
if [ "$unlisted" -gt 0 ]; then
    echo "check-skips: $unlisted test(s) in $1 skipped that may not skip" >&2
    exit 1
fi
echo "check-skips: $1 ($trees): $allowed allowed skip(s), no other"
