#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian packages listed in tools/packages.txt that are not yet
# installed. Runs `apt-get update` once, and only when something is missing.
set -eu

here=$(dirname "$0")
list="$here/packages.txt"
wanted=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$list" | grep -v '^$')

missing=""
if command -v dpkg-query >/dev/null 2>&1; then
    # Names that installed packages provide count as installed too: a
    # nodejs built elsewhere (NodeSource) brings its own npm and conflicts
    # with Debian's, which apt could not install beside it.
    provided=$(dpkg-query -W -f='${Status}\t${Provides}\n' 2>/dev/null |
        sed -n 's/^[^\t]*install ok installed\t//p' | tr ',' '\n' |
        sed -e 's/([^)]*)//' -e 's/[[:space:]]//g' | grep -v '^$' || true)
    for p in $wanted; do
        status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
        case "$status" in
            *"install ok installed"*) ;;
            *) printf '%s\n' $provided | grep -qx -- "$p" || missing="$missing $p" ;;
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
