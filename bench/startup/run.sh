#!/bin/sh
# SPDX-License-Identifier: MIT
# Start-up of the program against plain Qt building the same two windows
# (three pages, the same theme icons; the floor, target 1.05), then
# against a bare Qt window (empty, and with one line of text), then the
# branded program (banner and skin from examples/, put in with
# mailvane-brand) against the unbranded one: 20 runs each, offscreen,
# wall-time and memory medians, then instruction counts (instructions.sh).
#   bench/startup/run.sh BUILD-DIR
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
dir="$build/bench/startup"
runs=${MAILVANE_STARTUP_RUNS:-20}
"$dir/startup_timer" --runs "$runs" --target 1.05 \
    "$dir/startup_mailvane" "$dir/startup_same_widgets"
"$dir/startup_timer" --runs "$runs" \
    "$dir/startup_mailvane" "$dir/startup_bare" "$dir/startup_bare_text"
# The same start-ups counted in instructions, which load on the machine
# does not skew.
sh "$here/instructions.sh" \
    "$dir/startup_mailvane" "$dir/startup_same_widgets" "$dir/startup_bare" \
    "$dir/startup_bare_text"

# The branded copy extracts its skin on every start; it goes to a scratch
# temporary folder that is removed afterwards.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tmp"
"$build/tools/mailvane-brand" write "$dir/startup_mailvane" "$scratch/startup_branded" \
    --title "Harbour Mail" --link-caption "Visit harbour.example" \
    --link-url "https://harbour.example/" \
    --banner "$here/../../examples/banner.jpg" \
    --skin "$here/../../examples/skins/harbour.qss"
TMPDIR="$scratch/tmp" "$dir/startup_timer" --runs "$runs" --target 1.15 \
    "$scratch/startup_branded" "$dir/startup_mailvane"
TMPDIR="$scratch/tmp" sh "$here/instructions.sh" \
    "$scratch/startup_branded" "$dir/startup_mailvane"
