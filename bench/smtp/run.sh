#!/bin/sh
# SPDX-License-Identifier: MIT
# SMTP delivery of the generated script against Debian's PHPMailer, through
# one private Exim, 200 posts each (MAILVANE_SMTP_POSTS) on php -S; medians
# and their ratio. The generated side needs a mailvane-gen that has --smtp.
#   bench/smtp/run.sh BUILD-DIR
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
posts=${MAILVANE_SMTP_POSTS:-200}
gen="$build/tools/mailvane-gen"
set -- --posts "$posts"
if [ -x "$gen" ] && "$gen" --help 2>&1 | grep -q -- '--smtp'; then
    set -- "$@" --gen "$gen"
else
    echo "mailvane-gen with --smtp is not built ($gen): PHPMailer alone is timed"
fi
status=0
/usr/bin/python3 "$here/bench.py" "$@" || status=$?
# 77: a part is missing, and bench.py said which; the other benchmarks go on.
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || exit "$status"
