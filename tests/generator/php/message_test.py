#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The mail the handler script builds, checked with Python's strict
reader (email.policy.default): no defects, MIME headers with the right
charset and transfer encoding, Date and Message-ID, the site as the
sender with the visitor's name, Reply-To, header lines folded short, and
every header and the body decoding to what was posted."""

import email
import email.header
import email.policy
import email.utils
import re
import unittest

from mailvane_testing.mail import checker
from mailvane_testing.php_fragments import Main, RunPhp

OWNER = "owner@example.com"
SENDER = "forms@example.net"

ASCII = {"name": "Ada Lovelace", "email": "ada@example.org", "subject": "Opening hours",
         "message": "Are you open on Sunday?\nI would like to visit."}
UTF8 = {"name": "Zoë Ünal-Çelik 山田 \"Q\" \\", "email": "zoe@example.org",
        "subject": "Grüße aus Köln – Καλημέρα – こんにちは 🙂",
        "message": "Straße, café, naïve.\n日本語のメッセージ。\nΕλληνικά."}
# What a browser posts from a page it reads as windows-1252.
CP1252 = {"name": "Zoë Ünal – “Zo”".encode("cp1252"), "email": "zoe@example.org",
          "subject": "Grüße für 5 € – Köln".encode("cp1252"),
          "message": "Straße, café…\nÀ bientôt.".encode("cp1252")}


def Raw(value):
    return value if isinstance(value, bytes) else value.encode("utf-8")


def Build(fields, utf8, sender=SENDER, eightbit=True, ini=None):
    body = b"Message from: " + Raw(fields["name"]) + b"\nSubject: " + Raw(fields["subject"]) + \
        b"\nE-mail: " + Raw(fields["email"]) + b"\n\nMessage: \n" + Raw(fields["message"]) + \
        b"\n\nHost: 127.0.0.1.localhost\nTime: 3:04:05 on 6/07/26"
    args = {"to": OWNER, "subject": b"[webform] " + Raw(fields["subject"]), "body": body,
            "name": Raw(fields["name"]), "email": Raw(fields["email"]), "sender": sender,
            "utf8": utf8, "eightbit": eightbit}
    run = RunPhp("message", args, ini=ini)
    return run.result


class Mail:
    """A built mail, parsed strictly, with the checks every mail passes."""

    def __init__(self, test, raw):
        self.raw = raw
        test.assertNotIn(b"\n", raw.replace(b"\r\n", b""), "a line break that is not CR LF")
        test.assertNotIn(b"\r", raw.replace(b"\r\n", b""), "a line break that is not CR LF")
        test.assertEqual(checker.MailCheck(raw).Problems(), [], "the mail checker's findings")
        self.head, self.body = raw.split(b"\r\n\r\n", 1)
        self.msg = email.message_from_bytes(raw, policy=email.policy.default)
        test.assertEqual(list(self.msg.defects), [], "defects of the mail")
        for name, value in self.msg.items():
            test.assertEqual(list(getattr(value, "defects", [])), [], f"defects of {name}")
        for word in re.findall(rb"=\?[^?]+\?B\?[^?]*\?=", self.head):
            test.assertLessEqual(len(word), 75, f"an encoded word over 75 octets: {word!r}")
        for line in self.head.split(b"\r\n"):
            # A line may only be longer where it holds nothing to fold at:
            # no space after the field name, or after a folded line's
            # leading space.
            if len(line) > 78:
                rest = line[1:] if line.startswith(b" ") else line.split(b": ", 1)[1]
                test.assertNotIn(b" ", rest, f"a header line of {len(line)} octets: {line!r}")
            test.assertLessEqual(len(line), 998)
        self.lines = self.head.split(b"\r\n")

    def Address(self, name):
        """(display name, address) of the header, the name decoded as RFC
        2047 says: the white space between two encoded words goes (the
        address parser of policy.default keeps it inside a display name).
        None when there is no such header."""
        value = email.message_from_bytes(self.raw).get(name)
        if value is None:
            return None
        display, address = email.utils.parseaddr(value.replace("\r\n", ""))
        if "=?" in value:
            display = str(email.header.make_header(email.header.decode_header(display)))
        return display, address


def Decoded(value, charset):
    return value.decode(charset, "replace") if isinstance(value, bytes) else value


class MessageTest(unittest.TestCase):
    def CheckMail(self, fields, utf8, charset):
        result = Build(fields, utf8)
        mail = Mail(self, result["text"])
        msg = mail.msg
        name = Decoded(fields["name"], charset)
        subject = Decoded(fields["subject"], charset)
        self.assertEqual(msg["MIME-Version"], "1.0")
        self.assertEqual(msg.get_content_type(), "text/plain")
        self.assertEqual(msg.get_content_charset(), charset.lower())
        self.assertEqual(msg["Content-Transfer-Encoding"], "8bit")
        self.assertEqual([(a.display_name, a.addr_spec) for a in msg["To"].addresses],
                         [("", OWNER)])
        self.assertEqual(mail.Address("From"), (name, SENDER))
        self.assertEqual(msg["From"].addresses[0].addr_spec, SENDER)
        self.assertEqual(mail.Address("Reply-To"), (name, Decoded(fields["email"], charset)))
        if len(Raw(fields["name"])) <= 40:
            # One encoded word at most: the strict reader's own decoding.
            self.assertEqual(msg["From"].addresses[0].display_name, name)
            self.assertEqual(msg["Reply-To"].addresses[0].display_name, name)
        self.assertEqual(str(msg["Subject"]), "[webform] " + subject)
        body = msg.get_content()
        self.assertIn("\nE-mail: " + Decoded(fields["email"], charset) + "\r\n", body)
        self.assertIn("Message from: " + name + "\r\n", body)
        self.assertIn("\r\nMessage: \r\n" + Decoded(fields["message"], charset).replace(
            "\n", "\r\n") + "\r\n\r\nHost: ", body)
        self.assertEqual(result["envelope"], SENDER.encode())
        # Date and Message-ID, the latter in the sender's domain.
        self.assertIsNotNone(email.utils.parsedate_to_datetime(msg["Date"]))
        self.assertRegex(msg["Message-ID"], r"^<[0-9a-f]{32}@example\.net>$")
        return mail

    def test_every_post_with_and_without_the_utf8_option(self):
        # (post, UTF-8 option, declared charset)
        table = [("ASCII", ASCII, False, "UTF-8"), ("ASCII", ASCII, True, "UTF-8"),
                 ("UTF-8", UTF8, False, "UTF-8"), ("UTF-8", UTF8, True, "UTF-8"),
                 ("windows-1252", CP1252, False, "windows-1252"),
                 ("tricky ASCII name", dict(ASCII, name='Ada "The Countess" \\ L. \\"x'), False,
                  "UTF-8"),
                 ("ASCII with an encoded-word look", dict(ASCII, name="=?UTF-8?B?RXZl?=",
                                                          subject="=?UTF-8?B?RXZl?= x"),
                  True, "UTF-8")]
        for what, fields, utf8, charset in table:
            with self.subTest(what, utf8=utf8):
                self.CheckMail(fields, utf8, charset)

    def test_plain_ascii_headers_go_as_they_are(self):
        mail = self.CheckMail(ASCII, False, "UTF-8")
        self.assertIn(b'From: "Ada Lovelace" <forms@example.net>', mail.lines)
        self.assertIn(b"Subject: [webform] Opening hours", mail.lines)
        self.assertNotIn(b"=?", mail.head)

    def test_windows1252_post_under_the_utf8_option_shows_replacements(self):
        result = Build(CP1252, True)
        mail = Mail(self, result["text"])
        self.assertEqual(mail.msg.get_content_charset(), "utf-8")
        self.assertEqual(str(mail.msg["Subject"]),
                         "[webform] " + CP1252["subject"].decode("utf-8", "replace"))
        self.assertIn(CP1252["message"].decode("utf-8", "replace").replace("\n", "\r\n"),
                      mail.msg.get_content())

    def test_no_display_name_without_a_name(self):
        mail = self.CheckMail(dict(ASCII, name=""), False, "UTF-8")
        self.assertIn(b"From: <forms@example.net>", mail.lines)
        self.assertIn(b"Reply-To: <ada@example.org>", mail.lines)

    def test_reply_to_only_for_an_address(self):
        for bad in ("not an address", "ada@", "ada@example.org, eve@example.net",
                    "ada@example.org\r\nBcc: eve@example.net", ""):
            with self.subTest(email=bad):
                mail = Mail(self, Build(dict(ASCII, email=bad), False)["text"])
                self.assertIsNone(mail.msg["Reply-To"])
                self.assertIsNone(mail.msg["Bcc"])
                self.assertEqual(mail.msg["From"].addresses[0].addr_spec, SENDER)
                self.assertIn("E-mail: " + bad.replace("\r\n", "\r\n") + "\r\n",
                              mail.msg.get_content())

    def test_control_characters_leave_the_name(self):
        # Lenient readers split header lines at these and would show an
        # injected Bcc header.
        for injected in ("\r\n", "\n", "\r", "\x00", "\x1f", "\x7f", "\u0085", "\u2028",
                         "\u2029", "\t"):
            for utf8 in (False, True):
                with self.subTest(repr(injected), utf8=utf8):
                    name = f"Ada Lovelace{injected}Bcc: eve@example.net"
                    mail = Mail(self, Build(dict(ASCII, name=name), utf8)["text"])
                    self.assertIsNone(mail.msg["Bcc"])
                    self.assertEqual(mail.Address("From"),
                                     ("Ada LovelaceBcc: eve@example.net", SENDER))
                    # The body keeps what was typed.
                    self.assertIn(name.replace("\r\n", "\n").replace("\r", "\n").replace(
                        "\n", "\r\n"), mail.msg.get_content())

    def test_control_characters_in_windows1252(self):
        name = "Zoë\r\nBcc: eve@example.net".encode("cp1252") + b"\x85"
        mail = Mail(self, Build(dict(CP1252, name=name), False)["text"])
        self.assertIsNone(mail.msg["Bcc"])
        # 0x85 is an ellipsis in windows-1252, not a control.
        self.assertEqual(mail.Address("From"), ("ZoëBcc: eve@example.net…", SENDER))

    def test_header_copies_are_cut_to_200_characters(self):
        table = [("UTF-8", dict(UTF8, name="Zoë 山田 🙂 " * 12000, subject="Grüße日本🙂x" * 700),
                  False, "utf-8"),
                 ("ASCII words", dict(ASCII, name="Ada " * 25000, subject="word " * 2048),
                  False, "utf-8"),
                 ("ASCII without spaces", dict(ASCII, name="A" * 100000, subject="B" * 10240),
                  True, "utf-8"),
                 ("windows-1252", dict(CP1252, name="Zoë € ".encode("cp1252") * 20000,
                                       subject="Grüße ".encode("cp1252") * 2000),
                  False, "cp1252")]
        for what, fields, utf8, charset in table:
            with self.subTest(what):
                mail = Mail(self, Build(fields, utf8)["text"])
                name = Decoded(fields["name"], charset)
                subject = Decoded(b"[webform] " + Raw(fields["subject"]), charset)
                self.assertEqual(mail.Address("From"), (name[:200], SENDER))
                self.assertEqual(str(mail.msg["Subject"]), subject[:200])
                # The body keeps both whole.
                self.assertIn(name, mail.msg.get_content())
                self.assertLess(len(mail.head), 6000)

    def test_every_line_break_becomes_cr_lf(self):
        message = "one\rtwo\nthree\r\nfour\n\rfive\r\r\nsix\n\n"
        mail = Mail(self, Build(dict(ASCII, message=message), False)["text"])
        self.assertIn("one\r\ntwo\r\nthree\r\nfour\r\n\r\nfive\r\n\r\nsix\r\n\r\n",
                      mail.msg.get_content())

    def test_a_line_over_998_octets_goes_quoted_printable(self):
        for line in ("x" * 999, "Straße " * 300, "é" * 500):
            for utf8 in (False, True):
                with self.subTest(len(line.encode()), utf8=utf8):
                    mail = Mail(self, Build(dict(UTF8, message=line + "\nend"), utf8)["text"])
                    self.assertEqual(mail.msg["Content-Transfer-Encoding"], "quoted-printable")
                    self.assertLessEqual(max(len(l) for l in mail.body.split(b"\r\n")), 76)
                    self.assertIn("\r\n" + line + "\r\nend\r\n", mail.msg.get_content())
        # 998 octets is still a line 8bit may carry.
        mail = Mail(self, Build(dict(ASCII, message="y" * 998), False)["text"])
        self.assertEqual(mail.msg["Content-Transfer-Encoding"], "8bit")

    def test_8bit_text_for_a_way_out_without_8bit(self):
        mail = Mail(self, Build(UTF8, True, eightbit=False)["text"])
        self.assertEqual(mail.msg["Content-Transfer-Encoding"], "quoted-printable")
        self.assertTrue(all(b < 0x80 for b in mail.raw))
        self.assertIn(UTF8["message"].replace("\n", "\r\n"), mail.msg.get_content())
        ascii_mail = Mail(self, Build(ASCII, True, eightbit=False)["text"])
        self.assertEqual(ascii_mail.msg["Content-Transfer-Encoding"], "8bit")

    def test_message_ids_are_unique(self):
        ids = {Mail(self, Build(ASCII, False)["text"]).msg["Message-ID"] for _ in range(5)}
        self.assertEqual(len(ids), 5)

    def test_sender_that_is_no_plain_address(self):
        # The address the mail goes to stands in for the sender when no
        # sender is set, and an owner may have typed anything there: the From
        # header still holds one mailbox, and there is no envelope sender.
        table = [("owner", '"owner"@localhost', "localhost"),
                 ('o"wner$box\\x@example.com', '"o\\"wner$box\\\\x"@example.com', "example.com"),
                 ("<script>alert(1)</script>@example.com",
                  '"<script>alert(1)</script>"@example.com', "example.com"),
                 ("a@b@c d", '"a@b@c d"@localhost', "localhost"),
                 ("owner@", '"owner@"@localhost', "localhost")]
        for sender, mailbox, domain in table:
            with self.subTest(sender=sender):
                result = Build(UTF8, False, sender=sender)
                mail = Mail(self, result["text"])
                self.assertEqual(result["envelope"], b"")
                self.assertEqual(mail.msg["From"].addresses[0].display_name, UTF8["name"])
                raw_from = email.message_from_bytes(mail.raw)["From"]
                self.assertTrue(raw_from.endswith(" <" + mailbox + ">"), raw_from)
                self.assertRegex(mail.msg["Message-ID"], rf"^<[0-9a-f]{{32}}@{re.escape(domain)}>$")

    def test_big_fields_stay_within_memory(self):
        # A field of 8 MB of "&" once grew fivefold in an HTML-entity round
        # trip; and 8 MB of bytes that are not UTF-8 become U+FFFD each.
        for what, message in (("8 MB of &", b"&" * (8 << 20)),
                              ("2 MB of invalid bytes", b"\xff" * (2 << 20))):
            with self.subTest(what):
                result = Build(dict(ASCII, message=message), True, ini={"memory_limit": "128M"})
                content = Mail(self, result["text"]).msg.get_content()
                self.assertTrue(message.decode("utf-8", "replace") in content,
                                "the message did not arrive whole")


class CleanTest(unittest.TestCase):
    def test_ill_formed_utf8_becomes_replacement_characters(self):
        # As Python (and every browser) decodes it: one U+FFFD for each
        # maximal ill-formed subsequence. Around the 64 kB piece size too.
        texts = [b"", b"plain", b"Bad \xff\xfe byte", b"x \xc3 y", b"\xe2\x82x", b"\xe2\x82\xac",
                 b"\xf0\x9f\x99", b"\xf0\x9f\x99\x82\x80", b"\xed\xa0\x80", b"\xc0\xaf",
                 b"\xe0\x80\xaf", b"\xf4\x90\x80\x80", b"\xf5\x80", b"\x80\xbf\x80",
                 b"caf\xe9 na\xefve"]
        for size in (65534, 65535, 65536, 65537):
            for tail in (b"\xf0\x9f\x99\x82", b"\xe2\x82", b"\x80" * 7):
                texts += [b"a" * size + tail + b"z", b"\x80" * size + tail + b"z",
                          b"a" * (size - 1) + b"\xc3\xa9" + tail]
        run = RunPhp("clean", {"texts": texts})
        for text, clean in zip(texts, run.result):
            with self.subTest(text[:20] + b"..." + text[-8:], size=len(text)):
                self.assertEqual(clean, text.decode("utf-8", "replace").encode())

    def test_without_the_jit(self):
        # Hosts may turn PCRE's JIT off, where a long pattern run hits the
        # backtracking limit and preg_replace gives null.
        texts = [b"\xc3\xa9" * 500000 + b"\xff", b"a" * 1000000 + b"\xc3", b"\xff" * 300000]
        run = RunPhp("clean", {"texts": texts}, ini={"pcre.jit": "0"})
        for text, clean in zip(texts, run.result):
            self.assertEqual(clean, text.decode("utf-8", "replace").encode())


if __name__ == "__main__":
    Main()
