#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the Debian package with CPack in a folder of its own, then checks it:
# lintian (no error, no hardening tag; a warning only if listed in
# lintian-allowed.txt), its file list against installed-files.txt, its
# Depends worked out by dpkg-shlibdeps, and the unpacked programs: mailvane-gen builds a form and
# mailvane starts offscreen and, under Xvfb when there is one, shows its
# window titled "Mailvane".
#   package_check.sh BUILD-DIR SOURCE-DIR VERSION
set -u
here=$(dirname "$0")
. "$here/checks_lib.sh"
RequireTools cpack dpkg-deb dpkg-shlibdeps fakeroot lintian

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    Fail "cpack"
    exit 1
fi
arch=$(dpkg --print-architecture)
deb="$work/cpack/mailvane_${version}_${arch}.deb"
[ -f "$deb" ] && Ok "package $(basename "$deb")" || { Fail "no $deb"; ls "$work/cpack"; exit 1; }

# lintian refuses to be quiet about running as root; that line is not a tag.
lintian --display-info "$deb" >"$work/lintian.log" 2>&1
tags=$(grep -E '^[EWIPX]: ' "$work/lintian.log")
# The programs are built with Debian's hardening flags (cmake/Hardening.cmake),
# so a hardening tag fails the check at any level (lintian gives them as
# infos: no BIND_NOW, no fortified functions, ...).
printf '%s\n' "$tags" | grep -E '^[EW]: |^[IPX]: [^ ]+ hardening-' >"$work/lintian.bad"
allowed=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$here/lintian-allowed.txt")
for tag in $allowed; do
    grep -v -- " $tag" "$work/lintian.bad" >"$work/lintian.left"
    mv "$work/lintian.left" "$work/lintian.bad"
done
if [ -s "$work/lintian.bad" ]; then
    Fail "lintian:"
    cat "$work/lintian.bad"
else
    Ok "lintian: no error, no unlisted warning ($(printf '%s\n' "$tags" | grep -c '^I:') infos)"
fi

CompareLists "package contents" "$(ExpectedFiles "$sources/tests/data/installed-files.txt" "./usr/")" \
    "$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)"
depends=$(dpkg-deb --field "$deb" Depends)
case "$depends" in
    *libqt6widgets6*libstdc++6*) Ok "Depends: $depends" ;;
    *) Fail "Depends lacks the shared libraries: $depends" ;;
esac
for field in Maintainer Section Description; do
    [ -n "$(dpkg-deb --field "$deb" "$field")" ] && Ok "has $field" || Fail "no $field"
done

unpacked="$work/unpacked"
dpkg-deb -x "$deb" "$unpacked"
RunGenerator "$unpacked/usr/bin/mailvane-gen" "$version"
StaysRunning "$unpacked/usr/bin/mailvane"

# The window itself, on a virtual X server.
if command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1; then
    HOME="$work" TMPDIR="$work" xvfb-run -a -s "-screen 0 1280x1024x24" \
        sh "$here/window_shown.sh" "$unpacked/usr/bin/mailvane" >"$work/xvfb.log" 2>&1
    code=$?
    case "$code" in
        0) Ok "unpacked mailvane shows its window: $(cat "$work/xvfb.log")" ;;
        *) Fail "unpacked mailvane under Xvfb (exit $code):"; cat "$work/xvfb.log" ;;
    esac
else
    echo "note: no xvfb-run/xdotool, the window was checked offscreen only"
fi
exit "$status"
