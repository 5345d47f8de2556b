#!/bin/sh
# SPDX-License-Identifier: MIT
# A post with 1, 5 and 10 files of 20 MB, mailed by the generated script
# and by Debian's PHPMailer in the same run, by mail() and by SMTP, on a
# fresh PHP and after a large earlier request: medians and ratios.
#   sh bench/attachments/run.sh [BUILD-DIR [ROUNDS]]
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
status=0
/usr/bin/python3 "$here/versus_phpmailer.py" "$build/tools/mailvane-gen" "${2:-3}" || status=$?
# 77: PHPMailer is missing, and the script said so; the other benchmarks go on.
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || exit "$status"
