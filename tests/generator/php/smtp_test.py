#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The handler script's SMTP client against a scripted server on a
loopback port: TLS both ways with the certificate checked, AUTH PLAIN and
LOGIN, 8BITMIME or quoted-printable, dot-stuffing, and every failure a
false result with one error-log line, no PHP message and no password."""

import base64
import email
import email.policy
import os
import shutil
import socket
import tempfile
import threading
import time
import unittest

from mailvane_testing.php_fragments import LogLines, Main, RunPhp, TestCa
from mailvane_testing.smtp_peer import Behaviour, ScriptedSmtp

USER = "site@example.com"
PASSWORD = "correct horse"
FIELDS = {"to": "owner@example.com", "sender": "site@example.com",
          "subject": "[webform] Grüße", "name": "Zoë Ünal", "email": "zoe@example.org",
          "body": "Message from: Zoë Ünal\n.\n..two\n.starts with a dot\nend", "utf8": True}


def setUpModule():
    global SCRATCH, CA, GOOD, WRONG, PASSWORD_FILE
    if not shutil.which("openssl"):
        raise unittest.SkipTest("openssl is not installed (Debian package openssl)")
    SCRATCH = tempfile.mkdtemp(prefix="mailvane-smtp-")
    CA = TestCa(SCRATCH)
    GOOD = CA.Issue("localhost", ["DNS:localhost", "IP:127.0.0.1"])
    WRONG = CA.Issue("wrong", ["DNS:wrong.example"])
    PASSWORD_FILE = os.path.join(SCRATCH, "password")
    with open(PASSWORD_FILE, "w") as f:
        f.write(PASSWORD + "\nsecond line\n")
    os.chmod(PASSWORD_FILE, 0o600)


def tearDownModule():
    shutil.rmtree(SCRATCH, ignore_errors=True)


def OutwardAddress():
    """An address of this machine that is not loopback, or None. Nothing
    is sent: a UDP socket only picks the address it would send from."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        s.connect(("192.0.2.1", 9))
        address = s.getsockname()[0]
    except OSError:
        return None
    finally:
        s.close()
    return None if address.startswith("127.") else address


def DeafPort(test):
    """A loopback port that refuses connections: bound, so no one else
    takes it meanwhile, but not listening."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    test.addCleanup(s.close)
    return s.getsockname()[1]


class SmtpClientTest(unittest.TestCase):
    def Server(self, cert=None, **behaviour):
        cert = cert or GOOD
        server = ScriptedSmtp(Behaviour(**behaviour), *cert)
        self.addCleanup(server.close)
        return server

    def Send(self, port, security="starttls", user=USER, host="127.0.0.1", fields=None,
             env=None, password_file=None, timeout=60):
        settings = {"host": host, "port": port, "security": security, "user": user,
                    "password_file": PASSWORD_FILE if password_file is None else password_file}
        args = dict(FIELDS, **(fields or {}))
        args["settings"] = settings
        run = RunPhp("smtp", args, ini={"openssl.cafile": CA.cert}, env=env,
                     timeout=timeout)
        self.CheckNoSecret(run)
        return run

    def CheckNoSecret(self, run):
        encoded = [PASSWORD.encode(), base64.b64encode(PASSWORD.encode()),
                   base64.b64encode(b"\0" + USER.encode() + b"\0" + PASSWORD.encode())]
        for where, text in (("error log", run.log), ("output", run.stdout),
                            ("message", run.result.get("text", b"")
                             if isinstance(run.result, dict) else b"")):
            for secret in encoded:
                self.assertNotIn(secret, text, f"the password is in the {where}")

    def Parsed(self, data):
        msg = email.message_from_bytes(data, policy=email.policy.default)
        self.assertEqual(list(msg.defects), [])
        return msg

    # -- delivery ---------------------------------------------------------

    def test_delivers_every_way_in(self):
        # (security, extensions, how it logs in, TLS at login)
        table = [
            ("starttls", ["8BITMIME", "STARTTLS", "AUTH PLAIN LOGIN"], "AUTH PLAIN", True),
            ("starttls", ["STARTTLS", "8BITMIME", "AUTH LOGIN"], "AUTH LOGIN", True),
            ("starttls", ["STARTTLS", "AUTH=LOGIN", "8BITMIME"], "AUTH LOGIN", True),
            ("tls", ["8BITMIME", "AUTH PLAIN"], "AUTH PLAIN", True),
            ("none", ["8BITMIME", "AUTH LOGIN PLAIN"], "AUTH PLAIN", False),
        ]
        for security, extensions, auth, tls in table:
            with self.subTest(security=security, extensions=extensions):
                server = self.Server(extensions=extensions, tls_on_connect=security == "tls")
                run = self.Send(server.port, security)
                self.assertTrue(run.result["sent"], LogLines(run))
                self.assertEqual(LogLines(run), [])
                session = server.sessions[-1]
                self.assertEqual(session.auth_user, USER)
                self.assertEqual(session.tls_at_auth, tls)
                self.assertTrue(any(c.startswith(auth) for c in session.commands),
                                session.commands)
                ehlos = [c for c in session.commands if c.startswith("EHLO ")]
                self.assertEqual(len(ehlos), 2 if security == "starttls" else 1)
                self.assertEqual(session.mail_from, "MAIL FROM:<site@example.com> BODY=8BITMIME")
                self.assertEqual(session.rcpt_to, ["RCPT TO:<owner@example.com>"])
                self.assertEqual(session.commands[-1], "QUIT")
                # What arrived, once unstuffed, is what the archive gets.
                self.assertEqual(session.data, run.result["text"])
                msg = self.Parsed(session.data)
                self.assertEqual(msg["Content-Transfer-Encoding"], "8bit")
                self.assertEqual(msg.get_content().replace("\r\n", "\n"),
                                 FIELDS["body"] + "\n")

    def test_lines_that_start_with_a_dot_are_stuffed(self):
        server = self.Server()
        run = self.Send(server.port)
        self.assertTrue(run.result["sent"])
        raw = server.sessions[-1].raw_data
        for line in (b"\r\n..\r\n", b"\r\n...two\r\n", b"\r\n..starts with a dot\r\n"):
            self.assertIn(line, raw)
        self.assertTrue(raw.endswith(b"\r\nend\r\n.\r\n"))
        # Nothing but CR LF line ends goes over the wire.
        self.assertEqual(raw.count(b"\n"), raw.count(b"\r\n"))
        self.assertEqual(raw.count(b"\r"), raw.count(b"\r\n"))

    def test_without_8bitmime_the_body_goes_quoted_printable(self):
        server = self.Server(extensions=["STARTTLS", "AUTH PLAIN"])
        run = self.Send(server.port)
        self.assertTrue(run.result["sent"])
        session = server.sessions[-1]
        self.assertEqual(session.mail_from, "MAIL FROM:<site@example.com>")
        self.assertEqual(session.data, run.result["text"])
        self.assertTrue(all(b < 0x80 for b in session.data), "8-bit bytes were sent")
        msg = self.Parsed(session.data)
        self.assertEqual(msg["Content-Transfer-Encoding"], "quoted-printable")
        self.assertEqual(msg.get_content().replace("\r\n", "\n"), FIELDS["body"] + "\n")

    def test_ascii_body_and_long_line_need_no_8bitmime(self):
        for body, encoding in (("plain text\nonly", "8bit"), ("x" * 1500 + "\nü", "quoted-printable")):
            with self.subTest(encoding=encoding):
                server = self.Server()
                run = self.Send(server.port, fields={"body": body})
                self.assertTrue(run.result["sent"])
                session = server.sessions[-1]
                self.assertEqual(session.mail_from, "MAIL FROM:<site@example.com>")
                msg = self.Parsed(session.data)
                self.assertEqual(msg["Content-Transfer-Encoding"], encoding)
                self.assertEqual(msg.get_content().replace("\r\n", "\n"), body + "\n")
                self.assertLessEqual(max(len(l) for l in session.raw_data.split(b"\r\n")), 998)

    def test_no_login_when_no_user_is_set(self):
        server = self.Server()
        run = self.Send(server.port, user="", password_file="")
        self.assertTrue(run.result["sent"], LogLines(run))
        self.assertFalse(any(c.startswith("AUTH") for c in server.sessions[-1].commands))

    def test_a_megabyte_message(self):
        body = ("A line of the long message, with ü and a dot:\n.\n" * 20000)[:1 << 20]
        server = self.Server()
        run = self.Send(server.port, fields={"body": body})
        self.assertTrue(run.result["sent"], LogLines(run))
        msg = self.Parsed(server.sessions[-1].data)
        self.assertEqual(msg.get_content().replace("\r\n", "\n"), body + "\n")

    # -- the password -----------------------------------------------------

    def test_password_from_the_environment_first(self):
        server = self.Server()
        run = self.Send(server.port, password_file="/nonexistent/password",
                        env={"MAILVANE_SMTP_PASSWORD": PASSWORD})
        self.assertTrue(run.result["sent"], LogLines(run))
        run = self.Send(server.port, env={"MAILVANE_SMTP_PASSWORD": "wrong one"})
        self.assertFalse(run.result["sent"])
        self.assertEqual(server.sessions[-1].auth_user, None)

    def test_password_file_rules(self):
        docroot = tempfile.mkdtemp(dir=SCRATCH)
        inside = os.path.join(docroot, "pw")
        shutil.copy(PASSWORD_FILE, inside)
        link = os.path.join(SCRATCH, "link-into-docroot")
        os.symlink(inside, link)
        def File(name, content):
            path = os.path.join(SCRATCH, name)
            with open(path, "wb") as f:
                f.write(content)
            return path

        folder = tempfile.mkdtemp(dir=SCRATCH)
        table = [
            (PASSWORD_FILE, PASSWORD.encode(), None),
            ("relative/password", False, "absolute"),
            (os.path.join(SCRATCH, "missing"), False, "does not exist"),
            (inside, False, "inside the document root"),
            (link, False, "inside the document root"),
            # Saved by an editor that puts a byte-order mark first.
            (File("with-bom", b"\xef\xbb\xbf" + PASSWORD.encode() + b"\r\n"),
             PASSWORD.encode(), None),
            (File("empty-first-line", b"\n" + PASSWORD.encode() + b"\n"), False,
             "has an empty first line"),
            (File("bom-and-nothing", b"\xef\xbb\xbf\r\n"), False, "has an empty first line"),
            (File("empty", b""), False, "is empty"),
            (folder, False, "is a folder, not a file"),
            # Absolute on a Windows host: looked for, not refused as relative.
            ("C:\\secrets\\smtp.txt", False, "C:\\secrets\\smtp.txt does not exist"),
        ]
        for path, expected, logged in table:
            with self.subTest(path=path):
                run = RunPhp("password", {"file": path}, server={"DOCUMENT_ROOT": docroot})
                self.assertEqual(run.result, expected)
                lines = LogLines(run)
                if logged is None:
                    self.assertEqual(lines, [])
                else:
                    self.assertEqual(len(lines), 1, lines)
                    self.assertIn(logged, lines[0])
                self.assertNotIn(PASSWORD.encode(), run.log)

    def test_unreadable_password_file(self):
        if not shutil.which("setpriv") and os.geteuid() == 0:
            self.skipTest("root passes every permission check and setpriv is missing")
        path = os.path.join(tempfile.mkdtemp(dir=SCRATCH), "locked")
        shutil.copy(PASSWORD_FILE, path)
        os.chmod(path, 0)
        run = RunPhp("password", {"file": path}, drop_dac=os.geteuid() == 0)
        self.assertEqual(run.result, False)
        lines = LogLines(run)
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("cannot be read by the web server's user", lines[0])
        self.assertIn("Permission denied", lines[0])

    # -- several recipients -----------------------------------------------

    def test_one_rcpt_for_each_address(self):
        server = self.Server()
        to = "owner@example.com, boss@xn--bcher-kva.example"
        run = self.Send(server.port, fields={"to": to})
        self.assertTrue(run.result["sent"], LogLines(run))
        session = server.sessions[-1]
        self.assertEqual(session.rcpt_to, ["RCPT TO:<owner@example.com>",
                                           "RCPT TO:<boss@xn--bcher-kva.example>"])
        self.assertEqual(self.Parsed(session.data)["To"], to)
        # One refused recipient fails the delivery, and the log names it.
        server = self.Server(rcpt_reply=["550 5.1.1 no such user"])
        run = self.Send(server.port, fields={"to": to})
        self.CheckFailed(run, "RCPT TO:<owner@example.com> refused: 550 5.1.1 no such user")
        self.assertEqual(len(server.sessions[-1].rcpt_to), 1)

    # -- failures ---------------------------------------------------------

    def test_reply_up_to_64_kB(self):
        # 80 bytes a line: 700 more lines stay under 64 kB, 850 don't.
        server = self.Server(ehlo_flood=700)
        run = self.Send(server.port)
        self.assertTrue(run.result["sent"], LogLines(run))
        server = self.Server(ehlo_flood=850)
        run = self.Send(server.port)
        self.CheckFailed(run, "EHLO refused: a reply longer than 64 kB")
        self.assertTrue(all(s.mail_from is None for s in server.sessions))

    def test_tls_failure_names_the_certificate_reason(self):
        other = TestCa(tempfile.mkdtemp(dir=SCRATCH))
        stranger = other.Issue("localhost", ["DNS:localhost", "IP:127.0.0.1"])
        # (certificate, what the first warning says)
        table = [(WRONG, "did not match expected"), (stranger, "certificate verify failed")]
        for cert, reason in table:
            for security in ("tls", "starttls"):
                with self.subTest(reason=reason, security=security):
                    server = self.Server(cert=cert, tls_on_connect=security == "tls")
                    run = self.Send(server.port, security)
                    self.CheckFailed(run, reason)
                    self.assertNotIn("Unknown error", LogLines(run)[0])

    def test_log_lines_are_printable_ascii(self):
        server = self.Server(rcpt_reply=[b"550 5.1.1 \xff\xfe no \x1b[31mred\x7f"])
        run = self.Send(server.port)
        self.CheckFailed(run, "550 5.1.1 \\xFF\\xFE no \\x1B[31mred\\x7F")
        line = run.log.split(b"mailvane: ", 1)[1].rstrip(b"\n")
        self.assertTrue(all(0x20 <= b <= 0x7E for b in line), line)


    def CheckFailed(self, run, why):
        self.assertFalse(run.result["sent"])
        lines = LogLines(run)
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("mailvane: mail not sent through", lines[0])
        self.assertIn(why, lines[0])

    def test_failures(self):
        # (what goes wrong, server behaviour or None for no server, the
        #  security asked for, text the log line must hold, whether a
        #  login came before the failure)
        table = [
            ("wrong password", dict(users={USER: "something else"}), "starttls",
             "535-5.7.8 Authentication credentials invalid", True),
            ("no STARTTLS offered", dict(extensions=["8BITMIME", "AUTH PLAIN"]), "starttls",
             "offers no STARTTLS", False),
            ("no AUTH offered", dict(extensions=["STARTTLS"]), "starttls",
             "neither AUTH PLAIN nor AUTH LOGIN", False),
            ("4xx to RCPT", dict(rcpt_reply=["451-4.3.0 try later", "451 really"]), "starttls",
             "451-4.3.0 try later", True),
            ("5xx to RCPT", dict(rcpt_reply=["550 5.1.1 no such user"]), "starttls",
             "550 5.1.1 no such user", True),
            ("5xx after DATA", dict(data_reply=["554 5.7.1 rejected as spam"]), "starttls",
             "554 5.7.1", True),
            ("cut during DATA", dict(cut_after_data_bytes=200), "starttls",
             "the connection was closed", True),
            ("refusing greeting", dict(greeting=["554 go away"]), "starttls", "554 go away",
             False),
            ("TLS asked of a plain server", dict(), "tls", "cannot connect", False),
            ("nothing listening", None, "starttls", "cannot connect", False),
        ]
        for what, behaviour, security, why, logged_in in table:
            with self.subTest(what):
                if behaviour is None:
                    port = DeafPort(self)
                else:
                    server = self.Server(**behaviour)
                    port = server.port
                run = self.Send(port, security)
                self.CheckFailed(run, why)
                if behaviour is not None:
                    self.assertEqual(
                        any(c.startswith("AUTH") for s in server.sessions for c in s.commands),
                        logged_in)

    def test_no_login_in_the_clear(self):
        # Loopback may take the login without TLS; any other host may not.
        table = [("127.0.0.1", True)]
        outward = OutwardAddress()
        if outward:
            table.append((outward, False))
        else:
            print("SKIPPED row: this machine has no address besides loopback")
        for host, allowed in table:
            with self.subTest(host=host):
                server = self.ServerOn(host, dict(extensions=["AUTH PLAIN", "8BITMIME"]))
                run = self.Send(server.port, "none", host=host)
                self.assertEqual(run.result["sent"], allowed, LogLines(run))
                self.assertEqual(any(c.startswith("AUTH") for s in server.sessions
                                     for c in s.commands), allowed)
                if not allowed:
                    self.CheckFailed(run, "no login over a connection without TLS")

    def ServerOn(self, host, behaviour):
        server = ScriptedSmtp(Behaviour(**behaviour), host=host)
        self.addCleanup(server.close)
        return server

    def test_certificate_for_another_name(self):
        for security in ("starttls", "tls"):
            with self.subTest(security=security):
                server = self.Server(cert=WRONG, tls_on_connect=security == "tls")
                run = self.Send(server.port, security)
                self.assertFalse(run.result["sent"])
                self.assertEqual(len(LogLines(run)), 1, LogLines(run))
                self.assertTrue(all(s.auth_user is None and s.tls_at_auth is None
                                    for s in server.sessions))

    def test_a_server_that_never_answers(self):
        # Both at once, since each waits for the whole time limit.
        cases = [("silent after connect", dict(silent=True), "starttls"),
                 ("silent TLS handshake", dict(silent=True), "tls"),
                 ("silent after STARTTLS", dict(silent_after_starttls=True), "starttls"),
                 ("slow greeting, then silent after STARTTLS",
                  dict(greeting_delay=12, silent_after_starttls=True), "starttls")]
        runs = {}

        def one(what, behaviour, security):
            server = self.Server(**behaviour)
            started = time.monotonic()
            runs[what] = (self.Send(server.port, security, timeout=120),
                          time.monotonic() - started)

        threads = [threading.Thread(target=one, args=case) for case in cases]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for what, _, _ in cases:
            with self.subTest(what):
                run, seconds = runs[what]
                self.assertFalse(run.result["sent"])
                self.assertEqual(len(LogLines(run)), 1, LogLines(run))
                self.assertLess(seconds, 30, "the conversation was not bounded")


if __name__ == "__main__":
    Main()
