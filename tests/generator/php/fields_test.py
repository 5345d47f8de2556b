#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The owner's fields on the server: a web address taken as a browser
takes it (a host past ASCII in its ASCII form, a path and query past
ASCII) and refused with a line naming what is wrong; lengths counted as
a browser counts them for maxlength; a phone number with too few digits
refused; host names made ASCII by our Punycode, checked against Python's
codec."""

import unittest

from mailvane_testing.php_fragments import Main, RunPhp


class UrlTest(unittest.TestCase):
    def test_each_address_taken_or_refused_by_what_is_wrong(self):
        cases = [  # (address, problem, the address as it is kept)
            ("https://пример.рф/", "", "https://xn--e1afmkfd.xn--p1ai/"),
            ("https://ru.wikipedia.org/wiki/Москва", "", "https://ru.wikipedia.org/wiki/Москва"),
            ("https://ru.wikipedia.org/wiki/%D0%9C?q=%20a&b=ä#frag", "",
             "https://ru.wikipedia.org/wiki/%D0%9C?q=%20a&b=ä#frag"),
            ("HTTP://Bücher.Example:8080/x", "", "http://xn--bcher-kva.example:8080/x"),
            ("https://user@example.com/", "", "https://user@example.com/"),
            ("http://[::1]/", "", "http://[::1]/"),
            ("https://exa mple.com", "blank", None),
            ("https://example.com/a b", "blank", None),
            ("https://example.com/\u00a0", "blank", None),
            ("example.com", "no_scheme", None),
            ("www.example.com/page", "no_scheme", None),
            ("//example.com", "no_scheme", None),
            ("ftp://example.com/", "scheme", None),
            ("javascript:alert(1)", "scheme", None),
            ("mailto:a@example.com", "scheme", None),
            ("https://", "no_host", None),
            ("https:///path", "no_host", None),
            ("https:example.com", "no_host", None),
            ("https://:80/", "no_host", None),
            ("https://a..b/", "wrong", None),
            ("https://-a.example/", "wrong", None),
            ("http://[not-an-address]/", "wrong", None),
            ("https://exa<mple.com/", "wrong", None),
        ]
        run = RunPhp("url", {"values": [c[0] for c in cases]})
        for (value, problem, kept), (got, ascii) in zip(cases, run.result):
            with self.subTest(value=value):
                self.assertEqual(got.decode(), problem)
                if kept is not None:
                    self.assertEqual(ascii.decode(), kept)
        self.assertEqual(run.log, b"")

    def test_hosts_past_ascii_match_python_punycode(self):
        labels = ["münchen", "пример", "рф", "例え", "bücher", "ﻣﺜﺎل".replace("ﻣﺜﺎل", "مثال"),
                  "δοκιμή", "παράδειγμα", "ascii-and-ü", "日本語", "😀", "ab😀cd", "ǆemal"]
        run = RunPhp("punycode", {"hosts": [label + ".example" for label in labels]})
        for label, got in zip(labels, run.result):
            with self.subTest(label=label):
                self.assertEqual(got.decode(),
                                 "xn--" + label.encode("punycode").decode() + ".example")


class LengthTest(unittest.TestCase):
    def test_lengths_as_the_browser_counts_them(self):
        cases = [  # (posted value, length for maxlength)
            ("a" * 9901 + "\r\n" * 99, 10000),
            ("line\r\nline", 9),
            ("\r\n", 1),
            ("Grüße", 5),
            ("日本", 2),
            ("😀", 2),  # two UTF-16 code units
            ("a\rb\nc", 5),  # lone CR and LF are each one as well
            ("", 0),
        ]
        run = RunPhp("length", {"values": [c[0].encode() for c in cases]})
        self.assertEqual(run.result, [c[1] for c in cases])


class PhoneTest(unittest.TestCase):
    def test_a_phone_number_needs_three_digits(self):
        cases = [("+49 30 1234567", False), ("112", False), ("(0)30/12-34.5", False),
                 ("   ", True), ("...", True), ("+1 2", True), ("12a", True), ("1" * 41, True)]
        run = RunPhp("tel", {"values": [c[0] for c in cases]})
        self.assertEqual(run.result, [c[1] for c in cases])


if __name__ == "__main__":
    Main()
