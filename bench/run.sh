#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs every benchmark of a build tree: the Google Benchmark executables
# (bench_*) and each module's own run.sh (for the timing programs).
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
for exe in "$build"/bench/*/bench_*; do
    [ -x "$exe" ] || continue
    echo "== $(basename "$exe")"
    "$exe" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done
for script in "$here"/*/run.sh; do
    [ -f "$script" ] || continue
    echo "== $(basename "$(dirname "$script")")"
    sh "$script" "$build"
done
