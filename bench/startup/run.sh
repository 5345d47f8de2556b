#!/bin/sh
# Start-up of the program against a bare Qt window (empty, and with one line
# of text): 20 runs each, offscreen.
#   bench/startup/run.sh BUILD-DIR
set -eu
build=${1:-build}
dir="$build/bench/startup"
"$dir/startup_timer" --runs "${MAILVANE_STARTUP_RUNS:-20}" \
    "$dir/startup_mailvane" "$dir/startup_bare" "$dir/startup_bare_text"
