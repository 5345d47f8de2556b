#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The generated script's mail through a real MTA: a private Exim on
loopback ports, reached by mail() (Exim as the sendmail program) and by the
script's own SMTP client (STARTTLS and TLS from the first byte, with AUTH).

Groups, chosen with --group:
  content  every build's mail, for ASCII, UTF-8 and windows-1252 posts, with
           and without --utf8, read by the strict checker: no defects, the
           site as the sender, Reply-To, MIME, Date and Message-ID, and every
           header and the body decoding to what was posted; lines starting
           with ".", a 64 kB message and a line over 998 octets arriving whole;
  faults   each way SMTP delivery can fail gives "Email message wasn't sent",
           one error-log line, no PHP diagnostic and the password nowhere;
  archive  the files of --archive: mode 0600, the bytes Exim received, a
           failed delivery marked, and the folders that can't take them;
  spam     SpamAssassin's score (local tests) after Exim, at most 0.5;
  addresses an international owner address and a comma list, by mail()
           and through SMTP, and their SpamAssassin scores.

Exit status: 0 when every case passed, 1 when one failed, 77 (SKIPPED) when
mailvane-gen, PHP, Exim or SpamAssassin is missing or won't start.
"""

import argparse
import email
import email.policy
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
from mailvane_testing.common import (SKIP_EXIT, CaseFailed, Check, CheckEqual,
                                     ClosedLoopbackPort, Skipped)
from mailvane_testing.form_posts import OWNER, SENDER
from mailvane_testing.mail import checker, exim, faults, php, spam, tlsca

NOT_SENT = "Email message wasn't sent"
SENT = "Email was sucesfully sent to: "

ASCII = {"name": "Ada Lovelace", "email": "ada@example.org", "subject": "Opening hours",
         "message": "Are you open on Sunday?\r\nI would like to visit."}
UTF8 = {"name": "Zoë Ünal-Çelik 山田", "email": "zoe@example.org",
        "subject": "Grüße aus Köln – Καλημέρα – こんにちは 🙂",
        "message": "Straße, café, naïve.\r\n日本語のメッセージ。\r\nΕλληνικά."}
CP1252 = {"name": "Zoë Ünal – “Zo”".encode("cp1252"), "email": "zoe@example.org",
          "subject": "Grüße für 5 € aus Köln".encode("cp1252"),
          "message": "Straße, café…\r\nÀ bientôt.".encode("cp1252")}
POSTS = [("ASCII", ASCII), ("UTF-8", UTF8), ("windows-1252", CP1252)]


def Text(value, charset):
    return value.decode(charset, "replace") if isinstance(value, bytes) else value


class World:
    """Everything the cases share: the CA, the MTAs and fault servers, the
    built scripts and the PHP servers that run them."""

    def __init__(self, gen, scratch):
        self.gen = gen
        self.scratch = scratch
        self.started = []
        self.docroot = os.path.join(scratch, "www")
        os.makedirs(self.docroot)
        secrets = os.path.join(scratch, "secrets")
        os.makedirs(secrets, 0o700)
        self.ca = tlsca.TestCA(os.path.join(scratch, "ca"))
        self.mta = self.Start(exim.Exim(self.ca, defer_rcpt=["later@example.com"],
                                        reject_rcpt=["nobody@example.com"]))
        self.password_file = os.path.join(secrets, "smtp-password")
        self.wrong_password_file = os.path.join(secrets, "wrong-password")
        for path, text in ((self.password_file, self.mta.password),
                           (self.wrong_password_file, "not the password")):
            with open(path, "w") as f:
                f.write(text + "\n")
            os.chmod(path, 0o600)
        self.servers = {}

    def Start(self, thing):
        thing.Start()
        self.started.append(thing)
        return thing

    def Build(self, name, options, to=OWNER):
        cmd = [self.gen, "--script", os.path.join(self.docroot, name), "--to", to] + options
        done = subprocess.run(cmd, capture_output=True, timeout=60)
        Check(done.returncode == 0, f"{' '.join(cmd)} exited {done.returncode}: "
                                    f"{done.stderr.decode('utf-8', 'replace')}")

    def Smtp(self, port, security="starttls", password_file=None, sender=SENDER):
        return ["--sender", sender, "--smtp", f"localhost:{port}", "--smtp-security", security,
                "--smtp-user", self.mta.user,
                "--smtp-password-file", password_file or self.password_file]

    def Php(self, name="php", env=None, program=None):
        """PHP's server on the docroot, mail() handed to the private Exim."""
        folder = os.path.join(self.scratch, name)
        os.makedirs(folder, exist_ok=True)
        sendmail = f"{exim.EXIM} -C {self.mta.config} -odi -t -i"
        server = php.PhpServer(self.docroot, folder, cafile=self.ca.cafile,
                               ini=[("sendmail_path", sendmail)], env=env)
        if program:
            # The harness starts the PHP named by this module setting.
            kept, php.PHP = php.PHP, program
            try:
                self.Start(server)
            finally:
                php.PHP = kept
        else:
            self.Start(server)
        return server

    def Stop(self):
        for thing in reversed(self.started):
            try:
                thing.Stop()
            except Exception:
                traceback.print_exc()


class Poster:
    """Posts to one PHP server and tells what each post left behind: the
    new error-log lines and the new messages in an MTA's Maildir."""

    def __init__(self, world, server):
        self.world = world
        self.server = server
        self.log_seen = 0

    def Post(self, script, fields, mta=None, expect_mail=True):
        mta = mta or self.world.mta
        before = len(mta.Messages())
        answer = self.server.Post(script, fields, timeout=90)
        CheckEqual(self.server.Diagnostics(answer), [], f"{script}: PHP diagnostics")
        log = self.server.ErrorLog().splitlines()
        answer.log = log[self.log_seen:]
        self.log_seen = len(log)
        answer.messages = mta.WaitForMessages(before + 1)[before:] if expect_mail else []
        return answer


def CheckSent(answer, script):
    Check(SENT in answer.text, f"{script}: not the confirmation page:\n{answer.text[:800]}")
    CheckEqual(len(answer.messages), 1, f"{script}: messages delivered")
    return answer.messages[0]


def CheckMail(delivered, fields, utf8, sender, what):
    """The checks every delivered mail passes; returns the checker."""
    mail = checker.MailCheck(delivered.raw)
    CheckEqual(mail.Problems(), [], f"{what}: the checker's findings")
    if utf8:
        charset = "utf-8"
        decode = lambda v: v.decode("utf-8", "replace") if isinstance(v, bytes) else v  # noqa: E731
    else:
        charset = "windows-1252" if any(isinstance(v, bytes) for v in fields.values()) else "utf-8"
        decode = lambda v: Text(v, "cp1252")  # noqa: E731
    CheckEqual(mail.Charset(), charset, f"{what}: charset")
    name, address = decode(fields["name"]), decode(fields["email"])
    CheckEqual(mail.DisplayName("From"), name, f"{what}: From's name")
    CheckEqual([a for _, a in mail.Addresses("From")], [sender], f"{what}: From's address")
    CheckEqual(mail.DisplayName("Reply-To"), name, f"{what}: Reply-To's name")
    CheckEqual([a for _, a in mail.Addresses("Reply-To")], [address], f"{what}: Reply-To")
    CheckEqual(mail.Subject(), "[webform] " + decode(fields["subject"]), f"{what}: Subject")
    body = mail.Body()
    message = decode(fields["message"]).replace("\r\n", "\n")
    for part in (f"Message from: {name}\n", f"Subject: {decode(fields['subject'])}\n",
                 f"E-mail: {address}\n", f"\nMessage: \n{message}\n\nHost: 127.0.0.1"):
        Check(part in body, f"{what}: the body lacks {part!r}:\n{body[:2000]}")
    CheckEqual(mail.MessageIdDomain(), sender.split("@")[1], f"{what}: Message-ID domain")
    CheckEqual(delivered.envelope_from, sender, f"{what}: envelope sender")
    return mail


# -- the groups -----------------------------------------------------------


def ContentCases(world):
    mta = world.mta
    builds = [  # script, options, --utf8, sender, through SMTP
        ("default.php", [], False, OWNER, False),
        ("utf8.php", ["--utf8"], True, OWNER, False),
        ("sender.php", ["--sender", SENDER], False, SENDER, False),
        ("sender-utf8.php", ["--sender", SENDER, "--utf8"], True, SENDER, False),
        ("smtp.php", world.Smtp(mta.submission_port), False, SENDER, True),
        ("smtp-utf8.php", world.Smtp(mta.submission_port) + ["--utf8"], True, SENDER, True),
        ("smtps.php", world.Smtp(mta.tls_port, "tls"), False, SENDER, True),
    ]
    for script, options, _, _, _ in builds:
        world.Build(script, options)
    poster = Poster(world, world.Php())
    cases = []
    for script, _, utf8, sender, smtp in builds:
        for post, fields in POSTS:
            def case(script=script, utf8=utf8, sender=sender, smtp=smtp, fields=fields,
                     post=post):
                what = f"{script}, {post} post"
                answer = poster.Post(script, fields)
                delivered = CheckSent(answer, what)
                CheckMail(delivered, fields, utf8, sender, what)
                CheckEqual(answer.log, [], f"{what}: error log")
                if smtp:
                    CheckEqual((delivered.protocol, delivered.authenticated),
                               ("esmtpsa", mta.user), f"{what}: how it came in")
            cases.append((f"{script}: {post} post", case))

    def special_bodies():
        dots = ".\r\n..\r\n.starts with a dot\r\nend.\r\n."
        for message, what in ((dots, "lines starting with a dot"),
                              ("Straße " * 300 + "\r\nend", "a line of 2 100 octets"),
                              # Near the most a field may hold (65,536 bytes).
                              ("A line of the long message, with ü.\r\n" * 1680,
                               "a message of 64 kB")):
            for script, utf8, sender in (("default.php", False, OWNER),
                                         ("smtp-utf8.php", True, SENDER)):
                fields = dict(UTF8, message=message)
                delivered = CheckSent(poster.Post(script, fields), f"{script}, {what}")
                CheckMail(delivered, fields, utf8, sender, f"{script}, {what}")
    cases.append(("dots, a long line and 64 kB arrive whole", special_bodies))
    return cases


def FaultCases(world):
    ca = world.ca
    no_starttls = world.Start(exim.Exim(ca, starttls=False))
    wrong_name = world.Start(exim.Exim(ca, certificate=ca.wrong_name))
    silent = world.Start(faults.SilentServer())
    cutter = world.Start(faults.ScriptedSmtp(ca.server, security="starttls", cut_at="body"))
    stalls = world.Start(faults.ScriptedSmtp(ca.server, security="tls", stall_at="mail"))
    closed, closed_port = ClosedLoopbackPort()
    world.started.append(type("Closed", (), {"Stop": lambda self: closed.close()})())
    sub = world.mta.submission_port
    table = [  # script, options, recipient, MTA whose Maildir must stay empty
        ("wrong-password.php", world.Smtp(sub, password_file=world.wrong_password_file),
         OWNER, world.mta),
        ("nothing-listening.php", world.Smtp(closed_port), OWNER, None),
        ("never-answers.php", world.Smtp(silent.port), OWNER, None),
        ("never-answers-tls.php", world.Smtp(silent.port, "tls"), OWNER, None),
        ("stops-answering-in-tls.php", world.Smtp(stalls.port, "tls"), OWNER, None),
        ("another-name.php", world.Smtp(wrong_name.submission_port), OWNER, wrong_name),
        ("another-name-tls.php", world.Smtp(wrong_name.tls_port, "tls"), OWNER, wrong_name),
        ("no-starttls.php", world.Smtp(no_starttls.submission_port), OWNER, no_starttls),
        ("rcpt-4xx.php", world.Smtp(sub), "later@example.com", world.mta),
        ("rcpt-5xx.php", world.Smtp(sub), "nobody@example.com", world.mta),
        ("cut-in-data.php", world.Smtp(cutter.port), OWNER, None),
    ]
    for script, options, to, _ in table:
        world.Build(script, options, to=to)
    poster = Poster(world, world.Php())
    password = world.mta.password
    cases = []
    for script, _, _, mta in table:
        def case(script=script, mta=mta):
            before = len(mta.Messages()) if mta else 0
            answer = poster.Post(script, ASCII, expect_mail=False)
            Check(NOT_SENT in answer.text, f"{script}: the page says\n{answer.text[:800]}")
            Check(SENT not in answer.text, f"{script}: success claimed")
            CheckEqual(len([l for l in answer.log if "mailvane:" in l]), 1,
                       f"{script}: error-log lines {answer.log}")
            Check(answer.seconds < 30, f"{script}: the page took {answer.seconds:.1f} s")
            for where, text in (("page", answer.text), ("error log", poster.server.ErrorLog())):
                Check(password not in text, f"{script}: the password is in the {where}")
            if mta:
                CheckEqual(len(mta.Messages()), before, f"{script}: a message was delivered")
            if script == "no-starttls.php":
                CheckEqual(no_starttls.AuthEvents(), [], "AUTH reached a server without TLS")
            if script == "cut-in-data.php":
                Check("DATA" in cutter.Commands(), "the connection was not cut in DATA")
        cases.append((script, case))
    return cases


def ArchiveCases(world):
    root = world.scratch
    folders = {name: os.path.join(root, name) for name in ("kept", "kept-mail", "failed")}
    for folder in folders.values():
        os.makedirs(folder, 0o700)
    inside = os.path.join(world.docroot, "archive")
    os.makedirs(inside, 0o700)
    unwritable = os.path.join(root, "unwritable")
    os.makedirs(unwritable, 0o500)
    sub = world.mta.submission_port
    world.Build("kept.php", world.Smtp(sub) + ["--utf8", "--archive", folders["kept"]])
    world.Build("kept-mail.php", ["--archive", folders["kept-mail"]])
    world.Build("failed.php", world.Smtp(sub) + ["--archive", folders["failed"]],
                to="nobody@example.com")
    world.Build("inside.php", world.Smtp(sub) + ["--archive", inside])
    world.Build("missing.php", world.Smtp(sub) + ["--archive", os.path.join(root, "missing")])
    world.Build("unwritable.php", world.Smtp(sub) + ["--archive", unwritable])
    poster = Poster(world, world.Php())

    def Files(folder):
        names = sorted(os.listdir(folder))
        for name in names:
            Check(re.match(r"^\d{8}T\d{6}Z-[0-9a-f]+(\.failed)?\.eml$", name),
                  f"archive file name {name!r}")
            mode = stat.S_IMODE(os.stat(os.path.join(folder, name)).st_mode)
            CheckEqual(mode, 0o600, f"mode of {name}")
        return names

    def Read(folder, name):
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()

    def kept_as_received():
        for script, folder in (("kept.php", folders["kept"]),
                               ("kept-mail.php", folders["kept-mail"])):
            delivered = {}
            for _, fields in POSTS:
                d = CheckSent(poster.Post(script, fields), script)
                delivered[email.message_from_bytes(d.submitted)["Message-ID"]] = d.submitted
            names = Files(folder)
            CheckEqual(len(names), len(POSTS), f"{script}: files kept")
            for name in names:
                kept = Read(folder, name)
                mid = email.message_from_bytes(kept)["Message-ID"]
                Check(mid in delivered, f"{script}: {name} is no mail that was delivered")
                CheckEqual(kept, delivered[mid], f"{script}: {name} against what Exim received")
                Check(world.mta.password.encode() not in kept, "the password is in the archive")

    def failed_is_marked():
        answer = poster.Post("failed.php", ASCII, expect_mail=False)
        Check(NOT_SENT in answer.text, answer.text[:800])
        names = Files(folders["failed"])
        CheckEqual(len(names), 1, "files kept of a failed delivery")
        Check(names[0].endswith(".failed.eml"), f"not marked as failed: {names[0]}")
        Check(Read(folders["failed"], names[0]).startswith(b"To: nobody@example.com\r\n"),
              "the failed file is not the mail")

    def cannot_keep(script, why, server=None):
        def case():
            p = server() if server else poster
            answer = p.Post(script, ASCII)
            CheckSent(answer, script)
            lines = [l for l in answer.log if "mailvane:" in l]
            CheckEqual(len(lines), 1, f"{script}: error-log lines {answer.log}")
            Check(why in lines[0], f"{script}: the log line says {lines[0]!r}")
            CheckEqual(os.listdir(inside), [], "a file inside the document root")
            CheckEqual(os.listdir(unwritable), [], "a file in the unwritable folder")
        return case

    def unwritable_server():
        # Root passes every permission check; without these capabilities
        # the folder's mode counts for it too.
        if os.geteuid() != 0:
            return poster
        if not shutil.which("setpriv"):
            raise Skipped("root can write any folder and setpriv is missing")
        wrapper = os.path.join(root, "php-without-dac.sh")
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\nexec setpriv --bounding-set=-dac_override,-dac_read_search "
                    f"{php.PHP} \"$@\"\n")
        os.chmod(wrapper, 0o755)
        return Poster(world, world.Php("php-without-dac", program=wrapper))

    return [("kept as Exim received it", kept_as_received),
            ("a failed delivery is marked", failed_is_marked),
            ("inside the document root", cannot_keep("inside.php", "inside the document root")),
            ("a missing folder", cannot_keep("missing.php", "does not exist")),
            ("an unwritable folder", cannot_keep("unwritable.php", "not writable",
                                                 unwritable_server))]


def SpamCases(world):
    spam.CheckAvailable()
    world.Build("default.php", [])
    world.Build("sender-utf8.php", ["--sender", SENDER, "--utf8"])
    world.Build("smtp-utf8.php", world.Smtp(world.mta.submission_port) + ["--utf8"])
    poster = Poster(world, world.Php())
    cases = []
    for script in ("default.php", "sender-utf8.php", "smtp-utf8.php"):
        for post, fields in (("ASCII", ASCII), ("non-ASCII", UTF8)):
            def case(script=script, fields=fields, post=post):
                delivered = CheckSent(poster.Post(script, fields), script)
                result = spam.Score(delivered.raw, world.scratch)
                print(f"      SpamAssassin {script}, {post} visitor: {result}")
                Check(result.score <= 0.5, f"{script}, {post}: {result}")
            cases.append((f"{script}, {post} visitor", case))
    return cases


IDN_OWNER = "owner@b\u00fccher.example"
IDN_ASCII = "owner@xn--bcher-kva.example"
LIST = "owner@example.com, boss@m\u00fcnchen.example"
LIST_ASCII = ["owner@example.com", "boss@xn--mnchen-3ya.example"]


def AddressCases(world):
    """An international owner address and a comma list, by mail() and
    through SMTP: every use in ASCII form, every address a recipient, the
    first the sender when there is none; SpamAssassin's score of each by
    the default build."""
    sub = world.mta.submission_port
    builds = [  # script, --to, options, sender
        ("idn.php", IDN_OWNER, [], IDN_ASCII),
        ("idn-smtp.php", IDN_OWNER, world.Smtp(sub), SENDER),
        ("list.php", LIST, [], LIST_ASCII[0]),
        ("list-smtp.php", LIST, world.Smtp(sub), SENDER),
    ]
    for script, to, options, _ in builds:
        world.Build(script, options, to=to)
    poster = Poster(world, world.Php())
    mta = world.mta
    cases = []
    for script, to, _, sender in builds:
        recipients = [IDN_ASCII] if to == IDN_OWNER else LIST_ASCII

        def case(script=script, sender=sender, recipients=recipients):
            before = len(mta.Messages())
            answer = poster.Post(script, ASCII, expect_mail=False)
            Check(SENT in answer.text, f"{script}: not sent:\n{answer.text[:800]}")
            CheckEqual(answer.log, [], f"{script}: error log")
            # Exim delivers a copy for each recipient.
            delivered = mta.WaitForMessages(before + len(recipients))[before:]
            CheckEqual(sorted(a for m in delivered for a in m.envelope_to), sorted(recipients),
                       f"{script}: the envelope's recipients")
            for message in delivered:
                mail = checker.MailCheck(message.raw)
                CheckEqual(mail.Problems(), [], f"{script}: the checker's findings")
                CheckEqual([a for _, a in mail.Addresses("To")], recipients, f"{script}: To")
                CheckEqual([a for _, a in mail.Addresses("From")], [sender], f"{script}: From")
                CheckEqual(message.envelope_from, sender, f"{script}: envelope sender")
                CheckEqual(mail.MessageIdDomain(), sender.split("@")[1],
                           f"{script}: Message-ID domain")
                Check(all(b < 0x80 for b in message.submitted.split(b"\r\n\r\n")[0]),
                      f"{script}: a header holds a byte outside ASCII")
            if script in ("idn.php", "list.php"):
                try:
                    spam.CheckAvailable()
                except Skipped:
                    print(f"      SpamAssassin is not available: {script} not scored")
                    return
                result = spam.Score(delivered[0].raw, world.scratch)
                print(f"      SpamAssassin {script} (default build): {result}")
                Check(result.score <= 0.5, f"{script}: {result}")
        cases.append((f"{script}: every address in ASCII form, each one a recipient", case))
    return cases


GROUPS = {"content": ContentCases, "faults": FaultCases, "archive": ArchiveCases,
          "spam": SpamCases, "addresses": AddressCases}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--gen", help="path of the built mailvane-gen")
    parser.add_argument("--group", required=True, choices=sorted(GROUPS))
    parser.add_argument("--scratch", help="a folder for this run's files")
    args = parser.parse_args()
    if args.scratch:
        os.makedirs(args.scratch, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix=f"mail-{args.group}-", dir=args.scratch)
    world = None
    failures = []
    skipped = []
    try:
        if not args.gen or not os.access(args.gen, os.X_OK):
            raise Skipped(f"mailvane-gen is not built ({args.gen or 'no path given'})")
        php.CheckPhp()
        world = World(args.gen, scratch)
        for title, case in GROUPS[args.group](world):
            try:
                case()
                print(f"PASS  {title}")
            except Skipped as e:
                skipped.append(title)
                print(f"SKIPPED  {title}: {e}")
            except CaseFailed as e:
                failures.append(title)
                print(f"FAIL  {title}: {e}")
            except Exception:
                failures.append(title)
                print(f"FAIL  {title}: unexpected error\n{traceback.format_exc()}")
    except Skipped as e:
        print(f"SKIPPED: {e}")
        return SKIP_EXIT
    finally:
        if world:
            world.Stop()
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        print(f"{len(failures)} case(s) failed: " + "; ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
