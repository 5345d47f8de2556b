# SPDX-License-Identifier: MIT
"""A site for the generated scripts: a folder served by PHP's built-in web
server on a free loopback port, with mail() handed to a stand-in for
sendmail that keeps (or refuses) each message, and PHP's error log read
back to prove the script raised nothing."""

import os
import re
import shlex
import shutil
import subprocess
import time
import urllib.parse

from .common import Check, EndProcess, FreeLoopbackPort, Skipped

# Debian's PHP unless the environment names another.
PHP = os.environ.get("MAILVANE_E2E_PHP") or shutil.which("php") or "/usr/bin/php"


def StartPhpServer(log_path, command, env=None):
    """Starts PHP's built-in server, command(port) on a free loopback port,
    its output in log_path; returns the process, the port and the open log
    once the server says it listens, trying three ports, else Skipped."""
    last = ""
    for _ in range(3):
        port = FreeLoopbackPort()
        log = open(log_path, "wb")
        proc = subprocess.Popen(command(port), stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT, start_new_session=True, env=env)
        # Up once it says it listens on this port: a connection alone
        # could reach another program that took the port meanwhile.
        ready = f"(http://127.0.0.1:{port}) started".encode()
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and proc.poll() is None:
            with open(log_path, "rb") as f:
                if ready in f.read():
                    return proc, port, log
            time.sleep(0.05)
        EndProcess(proc, "php -S")
        log.close()
        with open(log_path, "rb") as f:
            last = f.read().decode("latin-1", "replace").strip()
    raise Skipped(f"PHP's built-in web server did not start: {last}")



# --------------------------------------------------------------------------
# The site: a folder with the generated files, served by PHP.

SINK_KEEP = """#!/bin/sh
# Takes sendmail's place: keeps each message PHP hands over as a numbered file.
spool={spool}
n=1
while [ -e "$spool/mail-$n.eml" ]; do n=$((n + 1)); done
printf '%s\n' "$@" > "$spool/mail-$n.args"
cat > "$spool/mail-$n.eml"
"""

SINK_FAIL = """#!/bin/sh
# Takes sendmail's place but refuses delivery: keeps the message, exits 1.
spool={spool}
n=1
while [ -e "$spool/mail-$n.eml" ]; do n=$((n + 1)); done
cat > "$spool/mail-$n.eml"
exit 1
"""

CONTACT_PAGE_HEAD = b"""<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>Contact us</title>
</head>
<body>
<h1>Contact us</h1>
<p>Questions about an order? Write to us and we will answer within a day.</p>
"""
CONTACT_PAGE_TAIL = b"""</body>
</html>
"""


class Mail:
    """One message as PHP's mail() handed it to the sendmail program."""

    def __init__(self, raw):
        self.raw = raw
        text = raw.decode("latin-1").replace("\r\n", "\n")
        head, _, body = text.partition("\n\n")
        self.header_lines = head.split("\n")
        self.body = body
        self.body_lines = body.split("\n")

    def Header(self, name):
        """The values of every header line of that name, in order."""
        return [l.split(":", 1)[1].strip() for l in self.header_lines
                if l.lower().startswith(name.lower() + ":")]


class Site:
    """A folder served by PHP's built-in server; `ini` adds -d settings."""

    def __init__(self, root, sink, ini=()):
        self.root = root
        self.ini = list(ini)
        self.docroot = os.path.join(root, "www")
        self.spool = os.path.join(root, "spool")
        self.error_log = os.path.join(root, "php-errors.log")
        os.makedirs(self.docroot)
        os.makedirs(self.spool)
        self.sink = os.path.join(root, "sendmail-stand-in.sh")
        with open(self.sink, "w") as f:
            f.write((SINK_KEEP if sink == "keep" else SINK_FAIL).format(
                spool=shlex.quote(self.spool)))
        os.chmod(self.sink, 0o755)
        self.proc = None
        self.port = None
        self.server_log = None

    def Start(self):
        self.proc, self.port, self.server_log = StartPhpServer(
            os.path.join(self.root, "php-server.log"),
            lambda port: [PHP, "-S", f"127.0.0.1:{port}", "-t", self.docroot,
                          "-d", "sendmail_path=" + shlex.quote(self.sink),
                          "-d", "date.timezone=UTC",
                          "-d", "error_reporting=-1",
                          "-d", "display_errors=0",
                          "-d", "log_errors=1",
                          "-d", "error_log=" + self.error_log]
            + [a for key, value in self.ini for a in ("-d", f"{key}={value}")])

    def Stop(self):
        EndProcess(self.proc, "php -S")
        self.proc = None
        if self.server_log:
            self.server_log.close()
            self.server_log = None

    def Url(self, file_name):
        return f"http://127.0.0.1:{self.port}/" + urllib.parse.quote(file_name)

    def Mails(self):
        names = sorted((n for n in os.listdir(self.spool) if n.endswith(".eml")),
                       key=lambda n: int(re.sub(r"\D", "", n) or 0))
        mails = []
        for n in names:
            with open(os.path.join(self.spool, n), "rb") as f:
                mails.append(Mail(f.read()))
        return mails

    def MailArguments(self):
        """The command-line arguments sendmail got, one list per mail."""
        lists = []
        for n in range(1, len(self.Mails()) + 1):
            path = os.path.join(self.spool, f"mail-{n}.args")
            with open(path, "rb") as f:
                lists.append(f.read().decode("latin-1").splitlines())
        return lists

    def ScriptLogLines(self):
        """The lines the script itself wrote to PHP's error log
        ("mailvane: ..."), such as a mail() that failed."""
        return [l for l in self._LogLines() if "] mailvane: " in l]

    def _LogLines(self):
        if not os.path.exists(self.error_log):
            return []
        with open(self.error_log, "rb") as f:
            return f.read().decode("latin-1", "replace").strip().splitlines()

    def CheckNoPhpErrors(self, failed_sends=0):
        """Nothing of PHP's in the log, and one line of the script's own for
        each mail that mail() could not hand over."""
        text = ""
        if os.path.exists(self.error_log):
            with open(self.error_log, "rb") as f:
                text = f.read().decode("latin-1", "replace").strip()
        # The robot layers' own line for each post they refuse is no error.
        lines = [l for l in text.splitlines()
                 if not re.match(r"\[[^\]]*\] mailvane: the [a-z]+ layer refused a post", l)]
        text = "\n".join(lines)
        own = [l for l in lines if re.match(r"\[[^\]]*\] mailvane: mail not sent: ", l)]
        Check(len(own) == len(lines), "the handler script raised PHP errors:\n" + text)
        Check(len(own) == failed_sends,
              f"{len(own)} line(s) of the script in the log, expected {failed_sends}:\n{text}")
