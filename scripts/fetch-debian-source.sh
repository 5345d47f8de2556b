#!/bin/sh
# SPDX-License-Identifier: MIT
# Downloads a Debian source package (.dsc and its tarballs) into DIR/download
# without touching the system's apt configuration: a private sources list
# with one deb-src line for the mirror and suite the system already uses,
# and private list, cache and parts folders under DIR.
#
#   fetch-debian-source.sh PACKAGE [VERSION] DIR
set -eu

package=$1
if [ $# -eq 3 ]; then
    version=$2
    dir=$3
else
    version=""
    dir=$2
fi

# The mirror and suite the system's own Debian sources name, in either
# format; Debian's main mirror when none is named.
mirror_and_suite() {
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk '
            /^URIs:/ { uri = $2 }
            /^Suites:/ { suite = $2 }
            /^$/ { if (uri ~ /\/debian\/?$/ && suite !~ /security/) { print uri, suite; exit } uri = ""; suite = "" }
            END { if (uri ~ /\/debian\/?$/ && suite !~ /security/) print uri, suite }
        ' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk '$1 == "deb" && $2 ~ /\/debian\/?$/ && $3 !~ /security/ { print $2, $3 }' "$f"
    done
    echo "http://deb.debian.org/debian bookworm"
}

set -- $(mirror_and_suite | head -n 1)
mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/parts" "$dir/download"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $1 $2 main" \
    >"$dir/sources.list"
echo "Fetching Debian's $package${version:+ $version} source package from $1 $2"

# Downloads run as the calling user: apt's own download user could not
# write to this folder.
set -- -o Dir::Etc::SourceList="$dir/sources.list" -o Dir::Etc::SourceParts="$dir/parts" \
    -o Dir::State::Lists="$dir/lists" -o Dir::Cache="$dir/cache" \
    -o APT::Sandbox::User="$(id -un)"
apt-get "$@" -q update >/dev/null
cd "$dir/download"
apt-get "$@" -q source --download-only "$package${version:+=$version}" >/dev/null
