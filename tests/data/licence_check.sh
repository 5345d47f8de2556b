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
missing=0
checked=0
list=$(mktemp)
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
    checked=$((checked + 1))
    if ! head -n 5 "$src/$file" | grep -q 'SPDX-License-Identifier: MIT'; then
        echo "no SPDX line: $file"
        missing=$((missing + 1))
    fi
done <"$list"
rm -f "$list"
echo "$checked files checked, $missing without the licence line"
[ "$checked" -gt 0 ] && [ "$missing" -eq 0 ]
