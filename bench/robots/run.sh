#!/bin/sh
# SPDX-License-Identifier: MIT
# The cost of a post to the default script against a bare mail() script,
# and of the robot layers on top, on PHP's built-in server; then the
# hourly counters' cost at a large stored history against a small one, and
# the link count's cost at 64 kB against 16 kB.
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
/usr/bin/python3 "$here/post_cost.py" "$build/tools/mailvane-gen" 300 3
php "$here/counters_cost.php" "$here/../../generator/php"
php "$here/links_cost.php" "$here/../../generator/php"
