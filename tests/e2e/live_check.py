#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The check of the live form: mailvane-gen --check against generated
scripts served by PHP's built-in server (--group php) or by Apache with
mod_php (--group apache), each on a free loopback port and ended by its pid.

php: a healthy site, a missing archive folder, an SMTP server that is down,
one that refuses the login and one that takes it (QUIT before any MAIL
FROM), upload_max_filesize below the attachments, display_errors on, a
forged signature, one 15 minutes old, another build's key, and --send-test
with exactly one mail handed over. Every post a visitor could send, with or
without a check field the key did not sign, is answered byte for byte as
by the same script without the check.

apache: the same script under mod_php, healthy and with --send-test.

Exit status: 0 all passed, 1 a case failed, 77 a part is missing (the
reason is printed). The reports of the healthy and the broken site are
left in the scratch folder (healthy-report.txt, broken-report.txt).
"""

import argparse
import glob
import hashlib
import hmac
import http.client
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.parse

from mailvane_testing.common import (SKIP_EXIT, CaseFailed, Check, CheckEqual,
                                     ClosedLoopbackPort, EndProcess, FreeLoopbackPort,
                                     ReadText, Skipped, WaitFor)
from mailvane_testing.form_posts import OWNER, SENDER
from mailvane_testing.mail import faults, php, tlsca
from mailvane_testing.site import SINK_KEEP

VISITOR = {"name": "Ada Lovelace", "email": "ada@example.org", "subject": "Opening hours",
           "message": "Are you open on Sunday?"}


class Site:
    """A folder served as the document root, scripts built into it with
    mailvane-gen, mail() handed to a capture script."""

    def __init__(self, gen, scratch):
        self.gen = gen
        self.scratch = scratch
        self.root = os.path.join(scratch, "www")
        self.mails = os.path.join(scratch, "mails")
        os.makedirs(self.root)
        os.makedirs(self.mails)
        self.sendmail = os.path.join(scratch, "sendmail-stand-in.sh")
        with open(self.sendmail, "w") as f:
            f.write(SINK_KEEP.format(spool=shlex.quote(self.mails)))
        os.chmod(self.sendmail, 0o755)

    def Build(self, name, *options):
        done = subprocess.run([self.gen, "--script", os.path.join(self.root, name),
                               "--to", OWNER, *options],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        Check(done.returncode == 0, f"mailvane-gen failed for {name}: {done.stderr!r}")
        return os.path.join(self.root, name)

    def Mails(self):
        return sorted(glob.glob(os.path.join(self.mails, "mail-*.eml")))


def RunCheck(gen, url, script, *options):
    done = subprocess.run([gen, "--check", url, "--script", script, *options],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return done.returncode, done.stdout.decode("utf-8", "replace"), \
        done.stderr.decode("utf-8", "replace")


def Key(script):
    with open(script, "rb") as f:
        found = re.search(rb'^\$mailvane_check_key = "([0-9a-f]{64})";\r$', f.read(), re.M)
    Check(found is not None, f"{script} holds no check key")
    return bytes.fromhex(found.group(1).decode())


def Field(key, stamp, path, request="report"):
    message = f"{stamp}\n{path}\n{request}".encode()
    return f"{stamp}." + hmac.new(key, message, hashlib.sha256).hexdigest()


def Post(port, path, fields):
    """The raw answer: status, content type and body bytes."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    try:
        conn.request("POST", path, urllib.parse.urlencode(fields).encode(),
                     {"Content-Type": "application/x-www-form-urlencoded"})
        r = conn.getresponse()
        return r.status, r.getheader("Content-Type"), r.read()
    finally:
        conn.close()


def WithoutCheck(script, copy):
    """The script as it was before the check: its opening block (the key
    and the answer to a signed post) taken out."""
    with open(script, "rb") as f:
        lines = f.read().split(b"\r\n")
    start = next(i for i, line in enumerate(lines) if line.startswith(b"$mailvane_check_key"))
    end = lines.index(b"}", start)
    with open(copy, "wb") as f:
        f.write(b"\r\n".join(lines[:start] + lines[end + 1:]))


def Line(report, item):
    """The report's line for the item: (level, text), or None."""
    for line in report.splitlines():
        found = re.match(r"^(ok|warning|problem) +([^:]+): (.*)$", line)
        if found and found.group(2) == item:
            return found.group(1), found.group(3)
    return None


def ExpectLine(report, item, level, says):
    line = Line(report, item)
    Check(line is not None, f"no line for {item} in:\n{report}")
    Check(line[0] == level and says in line[1],
          f"{item}: expected {level} saying {says!r}, got {line} in:\n{report}")


# --------------------------------------------------------------------------


def PhpCases(gen, scratch):
    site = Site(gen, scratch)
    ca = tlsca.TestCA(os.path.join(scratch, "ca"))
    archive = os.path.join(scratch, "archive")
    os.makedirs(archive)
    password = os.path.join(scratch, "smtp-password")
    with open(password, "w") as f:
        f.write("secret\n")
    closed, closed_port = ClosedLoopbackPort()
    good_smtp = faults.ScriptedSmtp(ca.server, security="starttls").Start()
    refusing_smtp = faults.ScriptedSmtp(
        ca.server, security="starttls",
        replies={"auth": "535 5.7.8 Authentication credentials invalid"}).Start()
    servers = []
    try:
        healthy = site.Build("healthy.php", "--archive", archive)
        site.Build("no-archive.php", "--archive", os.path.join(scratch, "no-such-folder"))
        site.Build("smtp-down.php", "--sender", SENDER, "--smtp", f"127.0.0.1:{closed_port}",
                   "--smtp-security", "none")
        smtp = ["--sender", SENDER, "--smtp-user", "site", "--smtp-password-file", password]
        site.Build("smtp-good.php", "--smtp", f"localhost:{good_smtp.port}", *smtp)
        site.Build("smtp-refused.php", "--smtp", f"localhost:{refusing_smtp.port}", *smtp)
        # A form that takes 3 files of up to 5 MB each, against the
        # server's upload_max_filesize below that.
        attaching = site.Build("attachments.php", "--modern", "--attachments", "3",
                               "--attachment-kb", "5120")
        other = os.path.join(scratch, "other-build.php")
        subprocess.run([gen, "--script", other, "--to", OWNER], check=True,
                       stdout=subprocess.DEVNULL)
        WithoutCheck(healthy, os.path.join(site.root, "classic.php"))

        ini = [("sendmail_path", site.sendmail), ("upload_max_filesize", "1M")]
        server = php.PhpServer(site.root, scratch, cafile=ca.cafile, ini=ini).Start()
        servers.append(server)
        shown = php.PhpServer(site.root, os.path.join(scratch, "shown"), cafile=ca.cafile,
                              ini=ini + [("display_errors", "1")])
        os.makedirs(shown.folder)
        servers.append(shown.Start())
        base = f"http://127.0.0.1:{server.port}/"

        code, report, err = RunCheck(gen, base + "healthy.php", healthy)
        CheckEqual((code, err), (0, ""), "healthy site")
        ExpectLine(report, "PHP", "ok", "(cli-server)")
        ExpectLine(report, "archive folder", "ok", archive + " exists, can be written")
        ExpectLine(report, "display_errors", "ok", "off")
        ExpectLine(report, "HTTPS", "warning", "plain HTTP")
        with open(os.path.join(scratch, "healthy-report.txt"), "w") as f:
            f.write(report)
        print("healthy site:\n" + report)

        code, report, _ = RunCheck(gen, base + "no-archive.php",
                                   os.path.join(site.root, "no-archive.php"))
        CheckEqual(code, 1, "missing archive folder: exit code")
        ExpectLine(report, "archive folder", "problem", "does not exist")

        code, report, _ = RunCheck(gen, base + "smtp-down.php",
                                   os.path.join(site.root, "smtp-down.php"))
        CheckEqual(code, 1, "SMTP server down: exit code")
        ExpectLine(report, "SMTP", "problem", f"127.0.0.1:{closed_port} was not reached")
        ExpectLine(report, "mail()", "ok", "not needed")

        code, report, _ = RunCheck(gen, base + "smtp-refused.php",
                                   os.path.join(site.root, "smtp-refused.php"))
        CheckEqual(code, 1, "SMTP login refused: exit code")
        ExpectLine(report, "SMTP", "problem", "TLS set up, but the login was refused")
        Check("535 5.7.8" in report, f"the server's answer is not named:\n{report}")

        code, report, _ = RunCheck(gen, base + "smtp-good.php",
                                   os.path.join(site.root, "smtp-good.php"))
        CheckEqual(code, 0, "SMTP server that takes the login: exit code")
        ExpectLine(report, "SMTP", "ok", "was reached, TLS set up, login taken")
        CheckEqual(good_smtp.Commands(), ["EHLO", "STARTTLS", "EHLO", "AUTH", "QUIT"],
                   "the check's SMTP conversation")
        Check(good_smtp.messages == [], "the check sent a message")

        code, report, _ = RunCheck(gen, base + "attachments.php", attaching)
        CheckEqual(code, 1, "upload_max_filesize below the attachments: exit code")
        ExpectLine(report, "uploads", "problem", "upload_max_filesize is 1 MB, below the 5 MB")

        shown_url = f"http://127.0.0.1:{shown.port}/healthy.php"
        code, report, _ = RunCheck(gen, shown_url, healthy)
        CheckEqual(code, 0, "display_errors on: exit code (a warning)")
        ExpectLine(report, "display_errors", "warning", "set display_errors = Off")

        # Everything at once: the README's broken site.
        broken = site.Build("broken.php", "--sender", SENDER, "--smtp",
                            f"127.0.0.1:{closed_port}", "--smtp-security", "none",
                            "--archive", "/srv/no-such-folder")
        code, report, _ = RunCheck(gen, f"http://127.0.0.1:{shown.port}/broken.php", broken)
        CheckEqual(code, 1, "broken site: exit code")
        ExpectLine(report, "SMTP", "problem", "was not reached")
        ExpectLine(report, "archive folder", "problem", "does not exist")
        ExpectLine(report, "display_errors", "warning", "on")
        with open(os.path.join(scratch, "broken-report.txt"), "w") as f:
            f.write(report)
        print("broken site:\n" + report)

        code, report, err = RunCheck(gen, base + "healthy.php", other)
        CheckEqual((code, report), (2, ""), "another build's key")
        Check("another build's" in err, f"another build's key: {err}")

        code, report, err = RunCheck(gen, base + "healthy.php",
                                     os.path.join(site.root, "classic.php"))
        CheckEqual((code, report), (2, ""), "a script without key")
        Check("holds no check key" in err, f"no key: {err}")

        CheckEqual(site.Mails(), [], "mails before --send-test")
        code, report, _ = RunCheck(gen, base + "healthy.php", healthy, "--send-test")
        CheckEqual(code, 0, "--send-test: exit code")
        ExpectLine(report, "test mail", "ok", "handed over")
        mails = site.Mails()
        CheckEqual(len(mails), 1, "mails handed over by --send-test")
        with open(mails[0], "rb") as f:
            mail = f.read().decode("utf-8", "replace")
        Check("Subject: [webform] test of the live form" in mail, f"the test mail:\n{mail}")
        Check(f"To: {OWNER}" in mail or OWNER in mail.split("\n\n")[0], f"the test mail:\n{mail}")
        kept = glob.glob(os.path.join(archive, "*.eml"))
        CheckEqual(len(kept), 1, "the test mail in the archive")
        CheckEqual(server.Diagnostics(), [], "PHP's messages")

        VisitorCases(server, Key(healthy))
        CheckEqual(server.Diagnostics(), [], "PHP's messages after the visitors' posts")
    finally:
        for s in servers:
            s.Stop()
        good_smtp.Stop()
        refusing_smtp.Stop()
        closed.close()


def Flipped(field):
    """The field with its last hex digit changed (never to itself)."""
    return field[:-1] + ("1" if field.endswith("0") else "0")


def VisitorCases(server, key):
    """Every post without a field the key signed now is answered as the
    script without the check answers it, byte for byte."""
    now = int(time.time())
    path = "/healthy.php"
    fields = [
        {},
        VISITOR,
        dict(VISITOR, message=""),
        {"name": "x", "email[]": "a"},
        dict(VISITOR, **{"mailvane-check": ""}),
        dict(VISITOR, **{"mailvane-check": "abc"}),
        dict(VISITOR, **{"mailvane-check[]": Field(key, now, path)}),
        {"mailvane-check": Field(b"\x00" * 32, now, path)},
        {"mailvane-check": Flipped(Field(key, now, path))},
        {"mailvane-check": Field(key, now - 900, path)},
        {"mailvane-check": Field(key, now + 900, path)},
        {"mailvane-check": Field(key, now, "/classic.php")},
        {"mailvane-check": Field(key, now, path, "delete")},
        {"mailvane-check": Field(key, now, path).upper()},
        {"mailvane-check": " " + Field(key, now, path)},
    ]
    for posted in fields:
        mine = Post(server.port, path, posted)
        before = Post(server.port, "/classic.php", posted)
        CheckEqual(mine, before, f"answer to {sorted(posted)}")
    # The signature that is valid now is the only one answered as a check.
    status, kind, body = Post(server.port, path, {"mailvane-check": Field(key, now, path)})
    CheckEqual((status, kind), (200, "application/json"), "a valid signature")
    Check(body.startswith(b'{"mailvane_check":1,'), f"the answer: {body[:80]!r}")
    Check(key.hex().encode() not in body, "the key is in the answer")


# --------------------------------------------------------------------------


APACHE_CONF = """ServerRoot "{root}"
ServerName 127.0.0.1
Listen 127.0.0.1:{port}
PidFile "{root}/apache.pid"
DefaultRuntimeDir "{root}"
Mutex file:{root} default
LoadModule mpm_prefork_module {modules}/mod_mpm_prefork.so
LoadModule authz_core_module {modules}/mod_authz_core.so
LoadModule php_module {modules}/libphp{php}.so
{user}
StartServers 1
MinSpareServers 1
MaxSpareServers 2
ErrorLog "{root}/error.log"
LogLevel warn
DocumentRoot "{docroot}"
<Directory "{docroot}">
    Require all granted
</Directory>
<FilesMatch "\\.php$">
    SetHandler application/x-httpd-php
</FilesMatch>
php_admin_value sendmail_path "{sendmail}"
php_admin_value error_log "{root}/php-errors.log"
php_admin_flag display_errors off
php_admin_flag log_errors on
"""


class Apache:
    """apache2 with mod_php and a configuration of its own, in the
    foreground, in its own session; ended by its pid."""

    def __init__(self, folder, docroot, sendmail):
        self.folder = folder
        self.docroot = docroot
        self.sendmail = sendmail
        self.proc = None
        self.port = None

    def Start(self):
        binary = shutil.which("apache2") or "/usr/sbin/apache2"
        modules = "/usr/lib/apache2/modules"
        if not os.access(binary, os.X_OK):
            raise Skipped("Apache is not installed (Debian package apache2)")
        found = sorted(glob.glob(os.path.join(modules, "libphp*.so")))
        if not found:
            raise Skipped("mod_php is not installed (Debian package libapache2-mod-php)")
        version = os.path.basename(found[-1])[len("libphp"):-len(".so")]
        user = ""
        if os.geteuid() == 0:
            # Apache won't serve as root: its children run as www-data, who
            # must read the site and write the archive.
            user = "User www-data\nGroup www-data"
        last = ""
        for _ in range(3):
            self.port = FreeLoopbackPort()
            conf = os.path.join(self.folder, "apache.conf")
            with open(conf, "w") as f:
                f.write(APACHE_CONF.format(root=self.folder, port=self.port, modules=modules,
                                           php=version, user=user, docroot=self.docroot,
                                           sendmail=self.sendmail))
            log = open(os.path.join(self.folder, "apache.out"), "wb")
            self.proc = subprocess.Popen([binary, "-f", conf, "-DFOREGROUND"],
                                         stdin=subprocess.DEVNULL, stdout=log,
                                         stderr=subprocess.STDOUT, start_new_session=True,
                                         env=dict(os.environ, APACHE_RUN_DIR=self.folder))
            log.close()
            if WaitFor(lambda: self.proc.poll() is not None or self._Answers(), 30) \
                    and self.proc.poll() is None:
                return self
            last = ReadText(os.path.join(self.folder, "apache.out")) + \
                ReadText(os.path.join(self.folder, "error.log"))
            self.Stop()
        raise Skipped(f"Apache did not start: {last.strip()[-400:]}")

    def _Answers(self):
        try:
            conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=2)
            conn.request("GET", "/nothing-here")
            conn.getresponse().read()
            conn.close()
            return True
        except OSError:
            return False

    def Stop(self):
        EndProcess(self.proc, "apache2")
        self.proc = None


def ApacheCases(gen, scratch):
    site = Site(gen, scratch)
    archive = os.path.join(scratch, "archive")
    os.makedirs(archive)
    if os.geteuid() == 0:
        for folder in (archive, site.mails):
            shutil.chown(folder, "www-data", "www-data")
        os.chmod(scratch, 0o755)
    healthy = site.Build("contact.php", "--archive", archive)
    WithoutCheck(healthy, os.path.join(site.root, "classic.php"))
    apache = Apache(scratch, site.root, site.sendmail).Start()
    try:
        url = f"http://127.0.0.1:{apache.port}/contact.php"
        code, report, err = RunCheck(gen, url, healthy)
        CheckEqual((code, err), (0, ""), "healthy site under Apache")
        ExpectLine(report, "PHP", "ok", "(apache2handler)")
        ExpectLine(report, "archive folder", "ok", "can be written")
        print("healthy site under Apache:\n" + report)

        code, report, _ = RunCheck(gen, url, healthy, "--send-test")
        CheckEqual(code, 0, "--send-test under Apache: exit code")
        ExpectLine(report, "test mail", "ok", "handed over")
        CheckEqual(len(site.Mails()), 1, "mails handed over under Apache")

        key = Key(healthy)
        now = int(time.time())
        for posted in ({}, VISITOR, {"mailvane-check": Field(key, now - 900, "/contact.php")},
                       {"mailvane-check": Field(b"\x01" * 32, now, "/contact.php")}):
            CheckEqual(Post(apache.port, "/contact.php", posted),
                       Post(apache.port, "/classic.php", posted),
                       f"answer under Apache to {sorted(posted)}")
        errors = ReadText(os.path.join(scratch, "php-errors.log"))
        Check(not any(w in errors for w in php.DIAGNOSTICS), f"PHP's messages: {errors}")
    finally:
        apache.Stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--gen", help="the mailvane-gen program")
    parser.add_argument("--group", choices=["php", "apache"], required=True)
    parser.add_argument("--scratch", help="a folder for the sites (made anew)")
    args = parser.parse_args()
    if not args.gen or not os.access(args.gen, os.X_OK):
        print("SKIPPED: mailvane-gen is not built")
        return SKIP_EXIT
    scratch = args.scratch or tempfile.mkdtemp(prefix="mailvane-live-check-")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    try:
        (PhpCases if args.group == "php" else ApacheCases)(os.path.abspath(args.gen), scratch)
    except Skipped as why:
        print(f"SKIPPED: {why}")
        return SKIP_EXIT
    except CaseFailed as failure:
        print(f"FAILED: {failure}")
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    print("all cases passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
