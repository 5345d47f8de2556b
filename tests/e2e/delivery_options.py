#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The delivery options of the generated script, run under real PHP.

mailvane-gen builds one script per set of options into a folder that PHP's
built-in web server serves (display_errors=1, error_reporting=E_ALL,
output_buffering=0), with mail() handed to a capture script. Each case posts
the form as a browser would and reads what came back. Every captured mail is
parsed with Python's email package (policy=email.policy.default): it must
show no defects and no header line over 998 octets, and its decoded From,
Reply-To, Subject and body must be what was posted.

Exit status: 0 when every case passed, 1 when any failed, 77 when mailvane-gen
or PHP is missing or PHP's server cannot start; the reason is printed.
"""

import argparse
import email
import email.header
import email.policy
import email.utils
import http.client
import os
import re
import shutil
import subprocess
import sys
import traceback
import urllib.parse

from mailvane_testing.common import SKIP_EXIT, CaseFailed, Check, CheckEqual, Skipped
from mailvane_testing.form_posts import (NON_ASCII, ODD_SENDER, OWNER, SENDER, THANKS,
                                         TRICKY_NAME, VISITOR)
from mailvane_testing.mail import checker
from mailvane_testing.site import PHP, Site

PHP_INI = [("display_errors", "1"), ("error_reporting", "E_ALL"),
           ("output_buffering", "0"), ("log_errors", "1")]

# Script name -> mailvane-gen options (besides --script and --to).
SCRIPTS = {
    "none.php": [],
    # The name may stay empty, so a mail without a display name is tried.
    "sender.php": ["--sender", SENDER, "--require", "email,subject,message"],
    "odd-sender.php": ["--sender", ODD_SENDER],
    "utf8.php": ["--utf8"],
    "honeypot.php": ["--honeypot"],
    "modern.php": ["--modern"],
    "thanks.php": ["--thank-you", THANKS],
    "all.php": ["--sender", SENDER, "--utf8", "--honeypot", "--modern",
                "--thank-you", THANKS],
}


# --------------------------------------------------------------------------


class Answer:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body
        self.text = body.decode("utf-8", "replace")


def Post(site, script, fields):
    """Posts the fields (a dict or a list of pairs) as a form would."""
    data = urllib.parse.urlencode(fields).encode("ascii")
    conn = http.client.HTTPConnection("127.0.0.1", site.port, timeout=30)
    try:
        conn.request("POST", "/" + script, data,
                     {"Content-Type": "application/x-www-form-urlencoded"})
        r = conn.getresponse()
        answer = Answer(r.status, {k.lower(): v for k, v in r.getheaders()},
                        r.read())
    finally:
        conn.close()
    for word in ("Warning:", "Notice:", "Deprecated:", "Fatal error",
                 "Parse error", "Uncaught"):
        Check(word not in answer.text,
              f"{script} printed a PHP message:\n{answer.text}")
    return answer


class ParsedMail:
    """A captured mail, parsed and checked for the rules every mail keeps."""

    def __init__(self, raw):
        self.raw = raw
        head = raw.replace(b"\r\n", b"\n").split(b"\n\n", 1)[0]
        for line in head.split(b"\n"):
            Check(len(line) <= 998,
                  f"a header line is {len(line)} octets long: {line[:80]!r}...")
        self.msg = email.message_from_bytes(raw, policy=email.policy.default)
        CheckEqual(list(self.msg.defects), [], "defects of the mail")
        for name, value in self.msg.items():
            CheckEqual(list(getattr(value, "defects", [])), [],
                       f"defects of its {name} header")

    def Addresses(self, name):
        """(display name, address) of each address in the named header."""
        found = []
        for header in self.msg.get_all(name, []):
            found += [(a.display_name, a.addr_spec) for a in header.addresses]
        return found

    def Address(self, name):
        """(display name, address) of the header, the name unquoted or
        decoded as RFC 2047 says: the white space between two encoded words
        goes. The address parser of policy.default keeps it as a space
        inside a display name, so a name long enough to need several words
        is checked this way."""
        legacy = email.message_from_bytes(self.raw)
        value = legacy.get(name)
        if value is None:
            return None
        display, address = email.utils.parseaddr(value.replace("\r\n", ""))
        if "=?" in value:
            display = str(email.header.make_header(email.header.decode_header(display)))
        return display, address

    def Subject(self):
        return str(self.msg["Subject"])

    def Body(self):
        return self.msg.get_content().replace("\r\n", "\n")


def CheckMailHolds(mail, fields, from_, reply_to, prefix="[webform]"):
    CheckEqual(mail.Addresses("To"), [("", OWNER)], "To")
    CheckEqual(mail.Addresses("From"), [from_], "decoded From")
    CheckEqual(mail.Addresses("Reply-To"), [reply_to] if reply_to else [],
               "decoded Reply-To")
    CheckEqual(mail.Subject(), f"{prefix} {fields['subject']}", "decoded Subject")
    body = mail.Body()
    message = fields["message"].replace("\r\n", "\n")
    for part in (f"Message from: {fields['name']}\n",
                 f"Subject: {fields['subject']}\n",
                 f"E-mail: {fields['email']}\n",
                 f"\nMessage: \n{message}\n\nHost: 127.0.0.1."):
        Check(part in body, f"the decoded body lacks {part!r}:\n{body}")


def CheckConfirmation(answer):
    CheckEqual(answer.status, 200, "status of the confirmation page")
    Check(f"Email was sucesfully sent to: {OWNER}" in answer.text,
          f"not the confirmation page:\n{answer.text}")


class Cases:
    def __init__(self, site, failing):
        self.site = site
        self.failing = failing
        self.seen = 0
        self.failed_sends = 0  # posts to the failing site that reached mail()

    def NewMails(self):
        mails = self.site.Mails()
        fresh = mails[self.seen:]
        self.seen = len(mails)
        return [ParsedMail(m.raw) for m in fresh]

    def OneMail(self):
        mails = self.NewMails()
        CheckEqual(len(mails), 1, "number of mails sent")
        return mails[0]

    # -- the cases ---------------------------------------------------------

    def NoOption(self):
        # The site's own address is the sender, with the visitor's name, and
        # replies go to the visitor; the mail is MIME, dated and named.
        for script in ("none.php", "modern.php", "honeypot.php"):
            CheckConfirmation(Post(self.site, script, VISITOR))
            mail = self.OneMail()
            CheckMailHolds(mail, VISITOR, ("Ada Lovelace", OWNER),
                           ("Ada Lovelace", "ada@example.org"))
            CheckEqual(mail.msg.get("MIME-Version"), "1.0", f"{script}: MIME-Version")
            CheckEqual(mail.msg.get_content_type(), "text/plain", f"{script}: content type")
            CheckEqual(mail.msg.get_content_charset(), "utf-8", f"{script}: charset")
            Check(mail.msg.get("Date") is not None, f"{script}: no Date")
            Check(re.match(r"^<[0-9a-f]{32}@example\.com>$", str(mail.msg.get("Message-ID"))),
                  f"{script}: Message-ID {mail.msg.get('Message-ID')!r}")
        CheckEqual(self.site.MailArguments()[-1], ["-f" + OWNER], "sendmail's arguments")

    def SenderAlone(self):
        for name in ("Ada Lovelace", TRICKY_NAME, ""):
            fields = dict(VISITOR, name=name)
            CheckConfirmation(Post(self.site, "sender.php", fields))
            mail = self.OneMail()
            CheckMailHolds(mail, fields, (name, SENDER), (name, "ada@example.org"))
        CheckEqual(self.site.MailArguments()[-1], ["-f" + SENDER],
                   "sendmail's arguments")

    def SenderWithEveryAtomCharacter(self):
        CheckConfirmation(Post(self.site, "odd-sender.php", VISITOR))
        mail = self.OneMail()
        CheckEqual(mail.Addresses("From"), [("Ada Lovelace", ODD_SENDER)], "From")
        CheckEqual(self.site.MailArguments()[-1], ["-f" + ODD_SENDER],
                   "sendmail's arguments (envelope sender)")

    def InvalidVisitorAddressGivesNoReplyTo(self):
        for bad in ("not an address", "ada@", "ada@example.org, eve@example.net",
                    "ada@example.org\r\nBcc: eve@example.net"):
            for script in ("sender.php", "all.php"):
                fields = dict(VISITOR, email=bad)
                Post(self.site, script, fields)
                mail = self.OneMail()
                CheckEqual(mail.Addresses("Reply-To"), [], f"{script}, {bad!r}: Reply-To")
                CheckEqual(mail.msg.get_all("Bcc"), None, f"{script}, {bad!r}: Bcc")
                CheckEqual(mail.Addresses("From"), [("Ada Lovelace", SENDER)],
                           f"{script}, {bad!r}: From")

    def Utf8Alone(self):
        for fields in (VISITOR, NON_ASCII, dict(VISITOR, name=TRICKY_NAME)):
            answer = Post(self.site, "utf8.php", fields)
            CheckConfirmation(answer)
            Check('<meta charset="utf-8">' in answer.text, "no charset on the page")
            mail = self.OneMail()
            CheckMailHolds(mail, fields, (fields["name"], OWNER),
                           (fields["name"], fields["email"]))
            CheckEqual(mail.msg.get("MIME-Version"), "1.0", "MIME-Version")
            CheckEqual(mail.msg.get_content_type(), "text/plain", "content type")
            CheckEqual(mail.msg.get_content_charset(), "utf-8", "charset")
            CheckEqual(mail.msg.get("Content-Transfer-Encoding"), "8bit", "encoding")

    def LongSubjectsAndNames(self):
        long_fields = [
            dict(NON_ASCII, subject="Grüße日本🙂x" * 700),  # about 10 kB
            dict(VISITOR, subject="A" * 10240),
            dict(VISITOR, subject="word " * 2048),
            dict(NON_ASCII, name=("Zoë 山田 " * 300).strip(), subject="é" * 5120),
        ]
        for fields in long_fields:
            for script in ("utf8.php", "all.php"):
                Post(self.site, script, fields)
                mail = self.OneMail()
                sender = OWNER if script == "utf8.php" else SENDER
                # The header copies are cut to 200 characters; the body
                # keeps them whole.
                # (a reader drops the white space a cut may leave at the end)
                subject = f"[webform] {fields['subject']}"[:200].rstrip()
                name = fields["name"][:200]
                CheckEqual(mail.Subject(), subject, "Subject")
                CheckEqual(mail.Address("From"), (name, sender), "From")
                CheckEqual(mail.Address("Reply-To"), (name, fields["email"]), "Reply-To")
                body = mail.Body()
                for whole in (fields["name"], fields["subject"]):
                    Check(whole in body, "the body does not hold the whole name and subject")
                # Folded where it can be, encoded words of 75 octets at most,
                # and a header block that stays small.
                CheckEqual(checker.MailCheck(mail.raw).Problems(), [], "the checker's findings")
                lines = mail.raw.split(b"\r\n\r\n", 1)[0].split(b"\r\n")
                Check(sum(len(l) + 2 for l in lines) < 4000,
                      f"a header block of {sum(len(l) + 2 for l in lines)} octets")

    def LongMessageLine(self):
        # A paragraph typed without a line break: no body line of the mail
        # may pass 998 octets either.
        fields = dict(NON_ASCII, message="Straße " * 300 + "\r\nend")
        Post(self.site, "utf8.php", fields)
        mail = self.OneMail()
        CheckMailHolds(mail, fields, (fields["name"], OWNER), (fields["name"], fields["email"]))
        CheckEqual(mail.msg.get("Content-Transfer-Encoding"), "quoted-printable",
                   "encoding of a long line")
        body = mail.raw.split(b"\r\n\r\n", 1)[1]
        Check(max(len(l) for l in body.split(b"\r\n")) <= 998, "a body line over 998 octets")

    def InvalidUtf8IsReplaced(self):
        raw = urllib.parse.urlencode(
            {"name": b"Bad \xff\xfe byte", "email": "bad@example.org",
             "subject": b"Caf\xe9", "message": b"x \xc3 y"}).encode()
        conn = http.client.HTTPConnection("127.0.0.1", self.site.port, timeout=30)
        conn.request("POST", "/utf8.php", raw,
                     {"Content-Type": "application/x-www-form-urlencoded"})
        page = conn.getresponse().read()
        conn.close()
        Check("\ufffd" in page.decode("utf-8"), "no U+FFFD on the page for a bad byte")
        Check("Caf\ufffd" in page.decode("utf-8"),
              f"the subject vanished from the page:\n{page!r}")
        mail = self.OneMail()
        CheckEqual(mail.Subject(), "[webform] Caf\ufffd", "subject with a bad byte")
        CheckEqual(mail.Addresses("From"), [("Bad \ufffd\ufffd byte", OWNER)],
                   "From with bad bytes")

    def HoneypotFilled(self):
        for script in ("honeypot.php", "all.php"):
            for trap in ([("website", "http://spam.example")],
                         [("website[]", "x")]):
                answer = Post(self.site, script, list(VISITOR.items()) + trap)
                if script == "all.php":
                    CheckEqual(answer.status, 303, "a trapped robot is sent on too")
                else:
                    CheckConfirmation(answer)
                CheckEqual(self.NewMails(), [], f"{script}: mails sent for a robot")
            CheckConfirmation(Post(self.site, "honeypot.php",
                                   list(VISITOR.items()) + [("website", "")]))
            self.OneMail()

    def ThankYouPage(self):
        for script, fields in (("thanks.php", VISITOR), ("all.php", NON_ASCII)):
            answer = Post(self.site, script, fields)
            CheckEqual(answer.status, 303, f"{script}: status")
            CheckEqual(answer.headers.get("location"), THANKS, f"{script}: Location")
            CheckEqual(answer.body.strip(), b"", f"{script}: body after the redirect")
            self.OneMail()
            # The error page is unchanged: no redirect, nothing sent.
            answer = Post(self.site, script, dict(VISITOR, subject=""))
            CheckEqual(answer.status, 200, f"{script}: status of the error page")
            Check("Subject feild is empty" in answer.text, answer.text)
            CheckEqual(self.NewMails(), [], "mails sent although a field was empty")

    def ThankYouNotWhenMailFails(self):
        for script in ("thanks.php", "all.php"):
            logged = len(self.failing.ScriptLogLines())
            answer = Post(self.failing, script, VISITOR)
            self.failed_sends += 1
            CheckEqual(answer.status, 200, f"{script}: status when mail() fails")
            Check("Email message wasn't sent" in answer.text, answer.text)
            # The owner learns of it from PHP's error log.
            CheckEqual(len(self.failing.ScriptLogLines()), logged + 1, "error-log lines")

    def AllTogether(self):
        for fields in (NON_ASCII, dict(VISITOR, name=TRICKY_NAME)):
            answer = Post(self.site, "all.php", fields)
            CheckEqual(answer.status, 303, "status")
            mail = self.OneMail()
            CheckMailHolds(mail, fields, (fields["name"], SENDER),
                           (fields["name"], fields["email"]))
            CheckEqual(mail.msg.get_content_charset(), "utf-8", "charset")
        CheckEqual(self.site.MailArguments()[-1], ["-f" + SENDER], "sendmail's arguments")


CASES = [
    ("no mail option: the classic mail", Cases.NoOption),
    ("sender address alone", Cases.SenderAlone),
    ("sender address with every atom character", Cases.SenderWithEveryAtomCharacter),
    ("invalid visitor address gives no Reply-To", Cases.InvalidVisitorAddressGivesNoReplyTo),
    ("UTF-8 alone", Cases.Utf8Alone),
    ("10 kB subjects and long names", Cases.LongSubjectsAndNames),
    ("a message line over 998 octets", Cases.LongMessageLine),
    ("invalid UTF-8 shows as U+FFFD", Cases.InvalidUtf8IsReplaced),
    ("filled spam trap sends nothing", Cases.HoneypotFilled),
    ("thank-you page with output_buffering=0", Cases.ThankYouPage),
    ("no thank-you page when mail() fails", Cases.ThankYouNotWhenMailFails),
    ("all options together", Cases.AllTogether),
]


def Generate(gen, docroot):
    for script, options in SCRIPTS.items():
        cmd = [gen, "--script", os.path.join(docroot, script), "--to", OWNER] + options
        run = subprocess.run(cmd, capture_output=True, timeout=30)
        Check(run.returncode == 0, f"{cmd} exited {run.returncode}: {run.stderr!r}")
    with open(os.path.join(docroot, "thanks.html"), "w") as f:
        f.write("<p>Thank you</p>\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--gen", help="path of the built mailvane-gen")
    parser.add_argument("--scratch", required=True, help="folder for the sites")
    args = parser.parse_args()
    scratch = os.path.abspath(args.scratch)
    shutil.rmtree(scratch, ignore_errors=True)
    sites = []
    failures = []
    try:
        if not args.gen or not os.access(args.gen, os.X_OK):
            raise Skipped(f"mailvane-gen is not built ({args.gen or 'no path given'})")
        if not shutil.which(PHP) and not os.access(PHP, os.X_OK):
            raise Skipped(f"{PHP} is not installed (Debian package php-cli)")
        for sink in ("keep", "fail"):
            site = Site(os.path.join(scratch, sink), sink, PHP_INI)
            Generate(args.gen, site.docroot)
            site.Start()
            sites.append(site)
        cases = Cases(*sites)
        for title, case in CASES:
            try:
                case(cases)
                print(f"PASS  {title}")
            except CaseFailed as e:
                failures.append(title)
                print(f"FAIL  {title}: {e}")
            except Exception:
                failures.append(title)
                print(f"FAIL  {title}: unexpected error\n{traceback.format_exc()}")
            cases.seen = len(cases.site.Mails())
        for site, failed_sends in zip(sites, (0, cases.failed_sends)):
            try:
                site.CheckNoPhpErrors(failed_sends)
            except CaseFailed as e:
                failures.append("PHP error log")
                print(f"FAIL  {e}")
    except Skipped as e:
        print(f"SKIPPED: {e}")
        return SKIP_EXIT
    finally:
        for site in sites:
            site.Stop()
    if failures:
        print(f"{len(failures)} case(s) failed: " + "; ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
