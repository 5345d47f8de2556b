#!/bin/sh
# SPDX-License-Identifier: MIT
# The cost of the robot layers per post, on PHP's built-in server.
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
/usr/bin/python3 "$here/post_cost.py" "$build/tools/mailvane-gen" 400
