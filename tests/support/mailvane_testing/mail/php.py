# SPDX-License-Identifier: MIT
"""PHP for the mail tests: the command line and the built-in web server,
both trusting the test CA.

PHP's stream TLS takes its trust store from the php.ini setting
`openssl.cafile`; `-d openssl.cafile=CA.crt` on the command line sets it for
one run, for `php -S` as for a script. Nothing else changes: peer and name
verification stay on as PHP's defaults have them.
"""

import http.client
import os
import shutil
import subprocess
import time
import urllib.parse

from ..common import EndProcess, FreeLoopbackPort, ReadText, Skipped

PHP = os.environ.get("MAILVANE_PHP") or shutil.which("php") or "/usr/bin/php"
# A diagnostic on the page or in the log is a fault in every mail test.
DIAGNOSTICS = ("Warning:", "Notice:", "Deprecated:", "Fatal error", "Parse error",
               "Uncaught", "PHP Warning", "PHP Notice")


def CheckPhp():
    if not os.access(PHP, os.X_OK):
        raise Skipped(f"PHP is not installed ({PHP}; Debian package php-cli)")
    done = subprocess.run([PHP, "-r", "echo extension_loaded('openssl') ? 'yes' : 'no';"],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.stdout.strip() != b"yes":
        raise Skipped("PHP has no openssl extension")


def IniArgs(cafile=None, ini=()):
    args = ["-d", "date.timezone=UTC", "-d", "error_reporting=-1"]
    if cafile:
        args += ["-d", "openssl.cafile=" + cafile]
    for key, value in ini:
        args += ["-d", f"{key}={value}"]
    return args


def RunScript(path, cafile=None, ini=(), args=(), env=None, timeout=60):
    """Runs a PHP file with the CA trusted; the CompletedProcess."""
    CheckPhp()
    return subprocess.run([PHP, *IniArgs(cafile, ini), path, *args],
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, env=env, timeout=timeout)


class Answer:
    def __init__(self, status, headers, body, seconds):
        self.status = status
        self.headers = headers
        self.body = body
        self.text = body.decode("utf-8", "replace")
        self.seconds = seconds


class PhpServer:
    """`php -S` on a free loopback port serving `docroot`, errors logged to
    a private file (`error_log`) and never shown on the page. `env` adds
    variables the scripts see in getenv() (the server's own environment)."""

    def __init__(self, docroot, folder, cafile=None, ini=(), env=None):
        self.docroot = docroot
        self.folder = folder
        self.cafile = cafile
        self.ini = list(ini)
        self.env = dict(os.environ, **(env or {}))
        self.error_log = os.path.join(folder, "php-errors.log")
        self.server_log_path = os.path.join(folder, "php-server.log")
        self.proc = None
        self.port = None

    def Start(self):
        CheckPhp()
        last = ""
        for _ in range(3):
            self.port = FreeLoopbackPort()
            with open(self.server_log_path, "wb") as log:
                self.proc = subprocess.Popen(
                    [PHP, "-S", f"127.0.0.1:{self.port}", "-t", self.docroot,
                     *IniArgs(self.cafile, [("display_errors", "0"), ("log_errors", "1"),
                                            ("error_log", self.error_log)] + self.ini)],
                    stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                    env=self.env, start_new_session=True)
            # Up once it says so for this port: a connection alone could reach
            # a program that took the port meanwhile.
            ready = f"(http://127.0.0.1:{self.port}) started"
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline and self.proc.poll() is None:
                if ready in ReadText(self.server_log_path):
                    return self
                time.sleep(0.02)
            last = ReadText(self.server_log_path).strip()
            self.Stop()
        raise Skipped(f"PHP's built-in web server did not start: {last}")

    def Stop(self):
        EndProcess(self.proc, "php -S")
        self.proc = None

    def __enter__(self):
        return self.Start()

    def __exit__(self, *exc):
        self.Stop()

    def Post(self, path, fields, timeout=60, keep_alive=None):
        """Posts the fields (dict or list of pairs) as a browser's form would."""
        data = urllib.parse.urlencode(fields).encode("ascii")
        conn = keep_alive or http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        started = time.monotonic()
        try:
            conn.request("POST", "/" + path.lstrip("/"), data,
                         {"Content-Type": "application/x-www-form-urlencoded"})
            r = conn.getresponse()
            answer = Answer(r.status, {k.lower(): v for k, v in r.getheaders()},
                            r.read(), time.monotonic() - started)
        finally:
            if keep_alive is None:
                conn.close()
        return answer

    def ErrorLog(self):
        return ReadText(self.error_log)

    def Diagnostics(self, answer=None):
        """PHP's own messages on the page or in the error log (lines the
        script wrote with error_log() itself are not among them)."""
        found = [line for line in self.ErrorLog().splitlines()
                 if any(word in line for word in DIAGNOSTICS)]
        if answer is not None:
            found += [w for w in DIAGNOSTICS if w in answer.text]
        return found
