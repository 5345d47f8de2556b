#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The message archive of the handler script: each mail kept before it
is sent, byte for byte as it went to mail() or to DATA, in a file of its
own with mode 0600; a mail that did not go out marked as failed; a folder
that can't take it costing one log line and never the mail."""

import os
import re
import shutil
import stat
import subprocess
import tempfile
import unittest

from mailvane_testing.php_fragments import LogLines, Main, RunPhp
from mailvane_testing.smtp_peer import Behaviour, ScriptedSmtp

NAME = re.compile(r"^\d{8}T\d{6}Z-[0-9a-f]{16}(\.failed)?\.eml$")
FIELDS = {"to": "owner@example.com", "subject": "[webform] Grüße",
          "body": "Message from: Zoë\n.dot line\nE-mail: zoe@example.org", "name": "Zoë",
          "email": "zoe@example.org"}
PASSWORD = "archive-secret-7"


class ArchiveBase(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="mailvane-archive-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.folder = os.path.join(self.scratch, "archive")
        os.mkdir(self.folder, 0o700)
        self.docroot = os.path.join(self.scratch, "www")
        os.mkdir(self.docroot)
        self.captured = os.path.join(self.scratch, "captured.eml")

    def Sendmail(self, status):
        """A sendmail that keeps what it was given and exits with status."""
        path = os.path.join(self.scratch, f"sendmail-{status}.sh")
        with open(path, "w") as f:
            f.write(f"#!/bin/sh\ncat > '{self.captured}'\nexit {status}\n")
        os.chmod(path, 0o755)
        return path

    def Send(self, archive, smtp=None, status=0, **run):
        options = {"sender": "site@example.com", "utf8": False, "smtp": smtp,
                   "archive": archive}
        ini = {"sendmail_path": self.Sendmail(status)}
        return RunPhp("send", dict(FIELDS, options=options), ini=ini,
                      server={"DOCUMENT_ROOT": self.docroot}, **run)

    def Kept(self, folder=None):
        folder = folder or self.folder
        names = sorted(os.listdir(folder))
        for name in names:
            self.assertRegex(name, NAME)
            mode = stat.S_IMODE(os.stat(os.path.join(folder, name)).st_mode)
            self.assertEqual(mode, 0o600, f"mode of {name}")
        return names

    def Read(self, name, folder=None):
        with open(os.path.join(folder or self.folder, name), "rb") as f:
            return f.read()

    def Captured(self):
        with open(self.captured, "rb") as f:
            return f.read()


class ArchiveTest(ArchiveBase):
    def test_kept_as_handed_to_mail(self):
        for umask in (0o022, 0o000):
            with self.subTest(umask=f"{umask:03o}"):
                for name in os.listdir(self.folder):
                    os.unlink(os.path.join(self.folder, name))
                run = self.Send(self.folder, umask=umask)
                self.assertTrue(run.result)
                self.assertEqual(LogLines(run), [])
                names = self.Kept()
                self.assertEqual(len(names), 1)
                self.assertNotIn(".failed", names[0])
                kept = self.Read(names[0])
                self.assertTrue(kept.startswith(b"To: owner@example.com\r\nSubject: "))
                self.assertEqual(kept.count(b"\n"), kept.count(b"\r\n"))
                # PHP 7 ends the To and Subject lines it writes with LF alone.
                self.assertEqual(kept.replace(b"\r\n", b"\n"),
                                 self.Captured().replace(b"\r\n", b"\n"))

    def test_each_mail_its_own_file(self):
        for _ in range(3):
            self.assertTrue(self.Send(self.folder).result)
        self.assertEqual(len(set(self.Kept())), 3)

    def test_failed_delivery_is_marked(self):
        run = self.Send(self.folder, status=1)
        self.assertFalse(run.result)
        names = self.Kept()
        self.assertEqual(len(names), 1)
        self.assertTrue(names[0].endswith(".failed.eml"), names)
        self.assertEqual(self.Read(names[0]).replace(b"\r\n", b"\n"),
                         self.Captured().replace(b"\r\n", b"\n"))
        self.assertEqual(len(LogLines(run)), 1, LogLines(run))

    def test_folders_that_cant_take_it(self):
        inside = os.path.join(self.docroot, "mails")
        os.mkdir(inside, 0o700)
        link = os.path.join(self.scratch, "link-into-docroot")
        os.symlink(inside, link)
        a_file = os.path.join(self.scratch, "a-file")
        open(a_file, "w").close()
        table = [("missing", os.path.join(self.scratch, "missing"), "does not exist"),
                 ("a file", a_file, "is not a folder"),
                 ("relative", "archive", "not an absolute path"),
                 ("inside the document root", inside, "inside the document root"),
                 ("a link into the document root", link, "inside the document root")]
        for what, folder, why in table:
            with self.subTest(what):
                if os.path.exists(self.captured):
                    os.unlink(self.captured)
                run = self.Send(folder)
                self.assertTrue(run.result, "the mail did not go")
                self.assertTrue(os.path.exists(self.captured), "the mail did not go")
                lines = LogLines(run)
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(why, lines[0])
                self.assertEqual(os.listdir(inside), [])
        self.assertEqual(os.listdir(self.folder), [])

    # -- through SMTP -----------------------------------------------------

    def Server(self, **behaviour):
        server = ScriptedSmtp(Behaviour(**behaviour))
        self.addCleanup(server.close)
        return server

    def Smtp(self, server):
        path = os.path.join(self.scratch, "password")
        with open(path, "w") as f:
            f.write(PASSWORD + "\n")
        return {"host": "127.0.0.1", "port": server.port, "security": "none",
                "user": "site@example.com", "password_file": path}

    def test_kept_as_handed_to_data(self):
        # With 8BITMIME the mail goes as it was kept; without, it went
        # quoted-printable and the file says so.
        for extensions, encoding in ((["8BITMIME", "AUTH PLAIN"], b"8bit"),
                                     (["AUTH LOGIN"], b"quoted-printable")):
            with self.subTest(encoding=encoding):
                for name in os.listdir(self.folder):
                    os.unlink(os.path.join(self.folder, name))
                server = self.Server(extensions=extensions,
                                     users={"site@example.com": PASSWORD})
                run = self.Send(self.folder, smtp=self.Smtp(server))
                self.assertTrue(run.result, LogLines(run))
                names = self.Kept()
                self.assertEqual(len(names), 1, names)
                kept = self.Read(names[0])
                self.assertEqual(kept, server.sessions[-1].data)
                self.assertIn(b"\r\nContent-Transfer-Encoding: " + encoding + b"\r\n", kept)
                self.assertNotIn(PASSWORD.encode(), kept)

    def test_killed_during_delivery_leaves_a_file_named_as_not_sent(self):
        # The server holds its answer to the message; the PHP process is
        # killed meanwhile, as a request time-out or the OOM killer would.
        server = self.Server(data_reply_delay=30, users={"site@example.com": PASSWORD})
        with self.assertRaises(subprocess.TimeoutExpired):
            self.Send(self.folder, smtp=self.Smtp(server), timeout=4)
        self.assertIsNotNone(server.sessions[-1].data, "the message never reached DATA")
        names = os.listdir(self.folder)
        self.assertEqual(len(names), 1, names)
        self.assertRegex(names[0], r"^\d{8}T\d{6}Z-[0-9a-f]{16}\.sending\.eml$")

    def test_failed_smtp_delivery_is_marked(self):
        server = self.Server(rcpt_reply=["550 no such user"],
                             users={"site@example.com": PASSWORD})
        run = self.Send(self.folder, smtp=self.Smtp(server))
        self.assertFalse(run.result)
        names = self.Kept()
        self.assertEqual(len(names), 1)
        self.assertTrue(names[0].endswith(".failed.eml"), names)
        self.assertTrue(self.Read(names[0]).startswith(b"To: owner@example.com\r\n"))
        self.assertEqual(len(LogLines(run)), 1, LogLines(run))


class FullDiskTest(ArchiveBase):
    def test_a_write_that_fails_is_logged_as_such(self):
        # No file may grow past 2 kB: the mail's copy can't be written,
        # as on a full disk, and the log says so rather than blaming the
        # folder; the mail still goes.
        fields = dict(FIELDS, body="A line of the message.\n" * 400)
        run = RunPhp("send", dict(fields, options={"sender": "site@example.com", "utf8": False,
                                                   "smtp": None, "archive": self.folder}),
                     ini={"sendmail_path": self.Sendmail(0)},
                     server={"DOCUMENT_ROOT": self.docroot}, file_blocks=4)
        self.assertTrue(run.result)
        lines = LogLines(run)
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("the mail could not be written into the archive folder " + self.folder,
                      lines[0])
        self.assertIn("File too large", lines[0])
        self.assertEqual(os.listdir(self.folder), [])


class UnwritableFolderTest(ArchiveBase):
    """Run on its own, since root needs setpriv for a folder it can't
    write; without it the test is skipped, and says so."""

    def test_unwritable_folder(self):
        if not shutil.which("setpriv") and os.geteuid() == 0:
            self.skipTest("root passes every permission check and setpriv is missing")
        os.chmod(self.folder, 0o500)
        run = self.Send(self.folder, drop_dac=os.geteuid() == 0)
        self.assertTrue(run.result)
        self.assertTrue(os.path.exists(self.captured), "the mail did not go")
        lines = LogLines(run)
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("not writable", lines[0])
        self.assertEqual(os.listdir(self.folder), [])


if __name__ == "__main__":
    Main()
