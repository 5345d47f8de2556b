# SPDX-License-Identifier: MIT
# Shared pieces of the installation and package checks, sourced by
# install_check.sh and package_check.sh, which both take
#   BUILD-DIR SOURCE-DIR VERSION
# and work in a temporary folder of their own ($work, removed at the end).
set -u
build=$1
sources=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
Fail() {
    echo "FAIL: $*"
    status=1
}
Ok() {
    echo "ok: $*"
}

# Skips the check when one of the named tools is missing.
RequireTools() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIPPED: $tool is not installed"
            exit 77
        fi
    done
}

# ExpectedFiles LIST PREFIX: the list's files under PREFIX, sorted.
ExpectedFiles() {
    sed -e 's/#.*//' -e '/^[[:space:]]*$/d' -e "s|^|$2|" "$1" | sort
}

# CompareLists WHAT EXPECTED ACTUAL: fails with the difference.
CompareLists() {
    if [ "$2" = "$3" ]; then
        Ok "$1"
    else
        Fail "$1 differs (< expected, > found):"
        printf '%s\n' "$2" >"$work/expected.list"
        printf '%s\n' "$3" >"$work/actual.list"
        diff "$work/expected.list" "$work/actual.list"
    fi
}

# RunGenerator PROGRAM VERSION: --version prints the version, and a real
# build writes the script and prints a snippet that posts to it.
RunGenerator() {
    got=$("$1" --version)
    if [ "$got" = "mailvane-gen $2" ]; then
        Ok "mailvane-gen --version: $got"
    else
        Fail "mailvane-gen --version printed '$got', not 'mailvane-gen $2'"
    fi
    rm -f "$work/contact.php"
    if "$1" --script "$work/contact.php" --to owner@example.com >"$work/snippet.html" &&
        grep -q 'action="contact.php"' "$work/snippet.html" &&
        grep -q 'owner@example.com' "$work/contact.php"; then
        Ok "mailvane-gen built a form"
    else
        Fail "mailvane-gen did not build a form"
    fi
}

# StaysRunning PROGRAM: the window program starts offscreen and is still
# running after three seconds (a start-up error ends it at once).
StaysRunning() {
    HOME="$work" TMPDIR="$work" QT_QPA_PLATFORM=offscreen "$1" >"$work/window.log" 2>&1 &
    pid=$!
    sleep 3
    if kill -0 "$pid" 2>/dev/null; then
        Ok "$1 starts offscreen"
    else
        Fail "$1 ended by itself:"
        cat "$work/window.log"
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
