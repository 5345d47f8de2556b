#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian packages of the named groups of scripts/packages.txt
# that are not yet installed. Runs `apt-get update` once, and only when
# something is missing.
#
#   install-deps.sh [GROUP...]         GROUP: build, test; none means every group
#   install-deps.sh --list [GROUP...]  prints the groups' packages, installs nothing
set -eu

list_only=0
if [ "${1:-}" = "--list" ]; then
    list_only=1
    shift
fi
here=$(dirname "$0")
list="$here/packages.txt"
groups=$(sed -n 's/^\[\([a-z0-9-]*\)\][[:space:]]*$/\1/p' "$list")
[ "$#" -gt 0 ] || set -- $groups
for group in "$@"; do
    if ! printf '%s\n' $groups | grep -qx -- "$group"; then
        echo "install-deps.sh: no package group '$group' in $list (groups: $(echo $groups))" >&2
        exit 64
    fi
done

# The packages of the named groups, in the list's order.
wanted=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$list" | awk -v picked=" $* " '
    /^$/ { next }
    /^\[.*\]$/ { group = substr($0, 2, length($0) - 2); next }
    index(picked, " " group " ") { print }')
if [ "$list_only" -eq 1 ]; then
    printf '%s\n' $wanted
    exit 0
fi

missing=""
if command -v dpkg-query >/dev/null 2>&1; then
    for p in $wanted; do
        status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
        case "$status" in
            *"install ok installed"*) ;;
            *)
                # A Node.js that brings its own npm conflicts with Debian's.
                if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then
                    continue
                fi
                missing="$missing $p"
                ;;
        esac
    done
else
    missing=" $(echo $wanted)"
fi

[ -z "$missing" ] && exit 0

if ! command -v apt-get >/dev/null 2>&1 || [ ! -f /etc/debian_version ]; then
    echo "This is not a Debian machine, so the packages can't be installed automatically." >&2
    echo "Install these (or your system's equivalents) and run the command again:" >&2
    echo "  $missing" >&2
    exit 1
fi

if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    echo "Installing needs root. Run as root, or install:$missing" >&2
    exit 1
fi

# Packages of another architecture (wine32:i386) need it added first.
for arch in $(printf '%s\n' $missing | sed -n 's/^[^:]*:\(.*\)$/\1/p' | sort -u); do
    if [ "$arch" != "$(dpkg --print-architecture)" ] &&
        ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        echo "Adding the $arch architecture for:$missing"
        $sudo dpkg --add-architecture "$arch"
    fi
done

echo "Installing:$missing"
$sudo apt-get update -q
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
