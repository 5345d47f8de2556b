#!/bin/sh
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

# The first Debian mirror and suite the system names, in either the
# one-line or the deb822 format.
mirror=""
suite=""
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    line=$(awk '
        /^URIs:/ { uri = $2 }
        /^Suites:/ { suite = $2 }
        /^$/ { if (uri ~ /\/debian\/?$/ && suite != "") { print uri, suite; exit } uri = ""; suite = "" }
        END { if (uri ~ /\/debian\/?$/ && suite != "") print uri, suite }' "$f" | head -n1)
    if [ -n "$line" ]; then
        mirror=${line% *}
        suite=${line#* }
        break
    fi
done
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    line=$(awk '$1 == "deb" && $0 !~ /security/ {
            for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i, $(i + 1); exit } }' \
        /etc/apt/sources.list)
    mirror=${line% *}
    suite=${line#* }
fi
if [ -z "$mirror" ]; then
    echo "fetch-debian-source.sh: no Debian mirror found in /etc/apt" >&2
    exit 1
fi

mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/parts" "$dir/download"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
echo "deb-src [signed-by=$keyring] $mirror $suite main" >"$dir/sources.list"
echo "fetching $package${version:+ $version} from $mirror $suite"

set -- -o Dir::Etc::SourceList="$dir/sources.list" \
    -o Dir::Etc::SourceParts="$dir/parts" \
    -o Dir::State::Lists="$dir/lists" \
    -o Dir::Cache="$dir/cache"
# apt drops to its own user for downloads, which can't write into folders
# that belong to root; as root, download as root.
if [ "$(id -u)" -eq 0 ]; then
    set -- "$@" -o APT::Sandbox::User=root
fi
apt-get "$@" update -q
cd "$dir/download"
apt-get "$@" source --download-only -q "$package${version:+=$version}"
