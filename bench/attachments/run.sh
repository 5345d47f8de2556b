#!/bin/sh
# SPDX-License-Identifier: MIT
# Time and peak memory of a post with attached files, on PHP's built-in
# server, against the same post without files.
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
/usr/bin/python3 "$here/post_cost.py" "$build/tools/mailvane-gen" "${2:-7}"
