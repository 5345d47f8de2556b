#!/bin/sh
# SPDX-License-Identifier: MIT
# Every source file of the checkout carries the licence's SPDX line in its
# first comment (within its first lines), so a new file can't be added
# without it.
#
#   licence_check.sh SOURCE_DIR
set -u
src=$1
if ! git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "SKIPPED: $src is not a git checkout, so its file list is unknown"
    exit 77
fi
empty=0
list=$(mktemp)
checked_list=$(mktemp)
git -C "$src" ls-files >"$list"
while IFS= read -r file; do
    case "$file" in
        # Kept outputs of the generator, compared byte for byte.
        */golden/*) continue ;;
        *.cpp | *.h | *.c | *.in | *.cmake | */CMakeLists.txt | CMakeLists.txt | *.sh | *.py | \
            Makefile | .ci/run | *.qss | *.scd | *.svg | *.desktop | *.xml | *.php | *.js) ;;
        *) continue ;;
    esac
    [ -f "$src/$file" ] || continue
    if [ -s "$src/$file" ]; then
        printf '%s\n' "$file" >>"$checked_list"
    else
        echo "no SPDX line: $file" >&2
        empty=$((empty + 1))
    fi
done <"$list"
# One pass over all of them: a file counts once its first five lines hold
# the line.
checked=$(($(wc -l <"$checked_list") + empty))
missing=$(cd "$src" && tr '\n' '\0' <"$checked_list" | xargs -0 awk '
    FNR == 1 { if (NR > 1 && !found) { print "no SPDX line: " name > "/dev/stderr"; bad++ }
               name = FILENAME; found = 0 }
    FNR <= 5 && /SPDX-License-Identifier: MIT/ { found = 1 }
    END { if (NR > 0 && !found) { print "no SPDX line: " name > "/dev/stderr"; bad++ }
          print bad + 0 }' | awk -v empty="$empty" '{ sum += $1 } END { print sum + empty }')
rm -f "$list" "$checked_list"
echo "$checked files checked, $missing without the licence line"
[ "$checked" -gt 0 ] && [ "$missing" -eq 0 ]
