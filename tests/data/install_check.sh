#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the build into a temporary DESTDIR and checks what it holds: the
# file list, the installed mailvane-gen (--version and a real build), the
# desktop entry (desktop-file-validate), the AppStream data (appstreamcli),
# the man pages (man --warnings, lexgrog) and that every option --help names
# is in the program's man page, and that the installed manual's links hold.
#   install_check.sh BUILD-DIR SOURCE-DIR VERSION
set -u
here=$(dirname "$0")
. "$here/checks_lib.sh"
RequireTools cmake python3 desktop-file-validate appstreamcli man lexgrog

dest="$work/dest"
if ! DESTDIR="$dest" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    Fail "cmake --install with DESTDIR"
    exit 1
fi
usr="$dest/usr"
CompareLists "installed file list" "$(ExpectedFiles "$sources/tests/data/installed-files.txt" "$usr/")" \
    "$(find "$dest" -type f -o -type l | sort)"
RunGenerator "$usr/bin/mailvane-gen" "$version"
for tool in mailvane mailvane-brand; do
    got=$("$usr/bin/$tool" --version)
    [ "$got" = "$tool $version" ] && Ok "$tool --version: $got" ||
        Fail "$tool --version printed '$got'"
done

# The installed manual: its links hold in /usr/share/doc/mailvane too.
if out=$(python3 "$sources/tests/data/doc_links_check.py" "$usr/share/doc/mailvane" 2>&1); then
    Ok "installed manual: $out"
else
    Fail "installed manual's links: $out"
fi

desktop="$usr/share/applications/org.mailvane.Mailvane.desktop"
out=$(desktop-file-validate "$desktop" 2>&1)
if [ $? -eq 0 ] && [ -z "$out" ]; then
    Ok "desktop-file-validate: no error, no warning"
else
    Fail "desktop-file-validate: $out"
fi

metainfo="$usr/share/metainfo/org.mailvane.Mailvane.metainfo.xml"
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1)
code=$?
# Pedantic notes (P:) and infos (I:) may stay; warnings and errors may not.
if [ "$code" -eq 0 ] && ! printf '%s\n' "$out" | grep -q '^[EW]:'; then
    Ok "appstreamcli validate: $(printf '%s\n' "$out" | grep -c '^[PI]:') pedantic/info notes"
else
    Fail "appstreamcli validate (exit $code): $out"
fi

for page in mailvane mailvane-gen mailvane-brand; do
    file="$usr/share/man/man1/$page.1.gz"
    warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] && Ok "man --warnings $page: none" || Fail "man --warnings $page: $warnings"
    lexgrog "$file" >/dev/null 2>&1 && Ok "lexgrog recognises $page" || Fail "lexgrog: $page"
    # Wide enough that no option name is broken at a hyphen.
    text=$(MANWIDTH=1000 man -l "$file" 2>/dev/null)
    options=$("$usr/bin/$page" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
    [ -n "$options" ] || Fail "$page --help names no option"
    for option in $options; do
        printf '%s\n' "$text" | grep -qF -- "$option" || Fail "$page(1) lacks $option"
    done
    Ok "$page(1) names every option of --help:" $options
done
exit "$status"
