#!/bin/sh
# SPDX-License-Identifier: MIT
# The examples of the installed man pages work as a reader pastes them: the
# build is installed into a temporary DESTDIR, each page is rendered with
# man, every example block of its EXAMPLES section is cut from the rendered
# text and run with `sh -e` in a scratch folder of its own, with the
# installed programs first on PATH. The only change made to an example is
# that the installation's /usr/ becomes the DESTDIR's. Each example must
# exit 0, print no "not found", and do what its page says it does.
#   man_examples_check.sh BUILD-DIR SOURCE-DIR VERSION
set -u
here=$(dirname "$0")
. "$here/checks_lib.sh"
RequireTools cmake man

dest="$work/dest"
if ! DESTDIR="$dest" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    Fail "cmake --install with DESTDIR"
    exit 1
fi
usr="$dest/usr"

# PAGE: the example blocks of the rendered page, one per paragraph of code,
# separated by a line holding only "%%". Text paragraphs are indented by 7
# columns, code by more.
Examples() {
    LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$usr/share/man/man1/$1.1.gz" 2>/dev/null | awk '
        /^[^ ]/ { in_examples = ($0 == "EXAMPLES"); next }
        !in_examples { next }
        /^           / { if (!open) { if (blocks++) print "%%"; open = 1 } print; next }
        { open = 0 }'
}

# FILE TEXT: FILE in the example's folder holds TEXT.
Has() {
    if [ -f "$dir/$1" ] && grep -qF -- "$2" "$dir/$1"; then
        Ok "$page example $n: $1 has $2"
    else
        Fail "$page example $n: $1 lacks $2"
    fi
}

# What each example says it does, checked in its folder ($dir), where
# "stdout" is what it printed.
banner="$usr/share/mailvane/examples/banner.jpg"
skin="$usr/share/mailvane/examples/skins/harbour.qss"
CheckExample() {
    case "$page:$n" in
        mailvane-gen:1)
            Has form.html 'action="contact.php"'
            Has contact.php webmaster@example.com
            ;;
        mailvane-gen:2)
            Has stdout '<select'
            Has stdout Sales
            Has stdout Service
            Has contact.php sales@example.com
            Has contact.php service@example.com
            Has contact.php '[shop]'
            ;;
        mailvane-gen:3)
            Has contact.php forms@example.com
            Has contact.php 'charset=UTF-8'
            Has stdout 'accept-charset="UTF-8"'
            Has stdout 'tabindex="-1"'
            Has contact.php '$trap'
            Has contact.php /thanks.html
            ;;
        mailvane-gen:4)
            Has stdout 'name="mailvane-token"'
            Has stdout 'tabindex="-1"'
            Has contact.php '$mailvane_secret, time(), 10)'
            Has contact.php '$mailvane_hosts) > 2)'
            Has contact.php '), 5, time())'
            Has contact.php /var/lib/mailvane
            Has contact.php https://www.example.com
            ;;
        mailvane-gen:5)
            Has contact.php "'host' => \"smtp.example.com\""
            Has contact.php "'port' => 587"
            Has contact.php "'security' => 'starttls'"
            Has contact.php "'user' => \"forms@example.com\""
            Has contact.php /home/site/smtp-password
            Has contact.php "'archive' => \"/home/site/mail-archive\""
            ;;
        mailvane-gen:6)
            Has formular.html 'lang="de"'
            Has formular.html '<option value="Rücksendung">Rücksendung</option>'
            Has formular.html 'name="mailvane-consent" value="yes" required'
            Has formular.html 'href="https://www.example.de/datenschutz"'
            Has kontakt.php "'name' => 'bestellnummer', 'type' => 'text', 'label' => \"Bestellnummer\", 'required' => true"
            Has kontakt.php 'Einwilligung: Ich bin einverstanden'
            ;;
        mailvane-brand:1)
            if [ -x "$dir/my-mailvane" ]; then
                "$usr/bin/mailvane-brand" show "$dir/my-mailvane" >"$dir/show" 2>&1
            fi
            Has show 'trailer: yes'
            Has show 'Acme Form Maker'
            Has show 'Visit Acme'
            Has show 'https://acme.example'
            Has show "JPG2: $(wc -c <"$banner" | tr -d ' ') bytes"
            Has show "SKN: $(wc -c <"$skin" | tr -d ' ') bytes"
            ;;
        *) Fail "$page example $n is new to this check: say what it must do" ;;
    esac
}

for case in mailvane-gen:6 mailvane-brand:1; do
    page=${case%%:*}
    want=${case#*:}
    Examples "$page" >"$work/$page.examples"
    count=$(grep -c '^%%$' "$work/$page.examples")
    [ -s "$work/$page.examples" ] && count=$((count + 1))
    [ "$count" -eq "$want" ] && Ok "$page(1) has $count examples" ||
        Fail "$page(1) has $count examples, not $want"
    n=0
    while [ "$n" -lt "$count" ]; do
        n=$((n + 1))
        dir="$work/$page-$n"
        mkdir "$dir"
        awk -v want="$n" '/^%%$/ { block++; next } block == want - 1' "$work/$page.examples" |
            sed "s| /usr/| $usr/|g" >"$work/$page-$n.sh"
        (cd "$dir" && HOME="$work" PATH="$usr/bin:$PATH" sh -e "$work/$page-$n.sh") \
            >"$dir/stdout" 2>"$work/$page-$n.err"
        code=$?
        if [ "$code" -eq 0 ] && ! grep -q 'not found' "$work/$page-$n.err"; then
            Ok "$page example $n runs"
        else
            Fail "$page example $n (exit $code):"
            cat "$work/$page-$n.sh" "$work/$page-$n.err"
        fi
        CheckExample
    done
done
exit "$status"
