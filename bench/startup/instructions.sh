#!/bin/sh
# SPDX-License-Identifier: MIT
# Instructions each start-up probe runs from process start to its first
# paint, counted by callgrind (one run each, offscreen), and the first
# program's ratio to each of the others. Unlike wall time, the count does
# not move with the load other work puts on the machine; it leaves out the
# time the kernel spends (page faults, file reads) and waiting on the disk.
#   bench/startup/instructions.sh PROGRAM BASELINE [BASELINE...]
set -eu
if ! command -v valgrind >/dev/null 2>&1; then
    echo "instruction counts skipped: valgrind is not installed"
    exit 0
fi
[ $# -ge 2 ] || {
    echo "usage: $0 PROGRAM BASELINE [BASELINE...]" >&2
    exit 64
}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
first=""
n=0
for program in "$@"; do
    n=$((n + 1))
    QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind \
        --callgrind-out-file="$logs/$n.out" --log-file="$logs/$n.log" \
        "$program" >/dev/null 2>&1 || true
    count=$(sed -n 's/.*Collected : *\([0-9][0-9]*\).*/\1/p' "$logs/$n.log")
    if [ -z "$count" ]; then
        echo "$(basename "$program"): no instruction count (it did not run under valgrind)" >&2
        exit 1
    fi
    printf '%-20s instructions to first paint %12s\n' "$(basename "$program")" "$count"
    if [ -z "$first" ]; then
        first=$count
        name=$(basename "$program")
    else
        awk -v a="$first" -v b="$count" -v p="$name" -v q="$(basename "$program")" \
            'BEGIN { printf "%s against %-20s instruction ratio %.3f\n", p, q, a / b }'
    fi
done
