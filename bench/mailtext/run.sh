#!/bin/sh
# SPDX-License-Identifier: MIT
# The handler script's text work on big posts against the forms it
# replaced (see bench_mailtext.php). Needs only php-cli.
#   sh bench/mailtext/run.sh [BUILD-DIR] [RUNS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v php >/dev/null 2>&1; then
    echo "SKIPPED: php is not installed (Debian package php-cli)"
    exit 0
fi
exec php -n -d memory_limit=-1 "$here/bench_mailtext.php" "$here/../../generator/php" "${2:-5}"
