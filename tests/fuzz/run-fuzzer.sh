#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs one libFuzzer target for a limited time over a scratch copy of its
# seed corpus (the copy in the repository is never written).
# usage: run-fuzzer.sh FUZZER SEED_DIR SECONDS ARTIFACT_DIR [SKIP_REASON]
# Exit: 0 no crash, 1 crash or setup failure, 77 skipped.
set -u
fuzzer=$1 seeds=$2 seconds=$3 artifacts=$4 skip_reason=${5:-}

if [ -n "$skip_reason" ]; then
    echo "skipped: $skip_reason"
    exit 77
fi
if [ ! -x "$fuzzer" ]; then
    echo "fuzz target $fuzzer was not built"
    exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/mailvane-fuzz-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/corpus" "$scratch/tmp" || exit 1
cp -R "$seeds"/. "$scratch/corpus/" || exit 1
# Files a target makes for itself land in the scratch folder too.
TMPDIR=$scratch/tmp
export TMPDIR
mkdir -p "$artifacts" || exit 1

# Distinct exit codes from libFuzzer, so that no failure reads as "skipped".
"$fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -error_exitcode=2 -timeout_exitcode=3 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$scratch/corpus"
status=$?
if [ "$status" -ne 0 ]; then
    echo "fuzz target failed with exit code $status; crashing inputs are in $artifacts/"
    exit 1
fi
exit 0
