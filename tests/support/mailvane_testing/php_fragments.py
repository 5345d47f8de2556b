# SPDX-License-Identifier: MIT
"""Shared pieces of the tests of the handler script's mail fragments: PHP
run on one request through tests/generator/php/driver.php, a test certificate authority made
with openssl, and the test runner that reports a run with nothing but
skips as skipped (exit 77)."""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TESTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FRAGMENTS = os.path.normpath(os.path.join(TESTS, "..", "generator", "php"))
DRIVER = os.path.join(TESTS, "generator", "php", "driver.php")
PHP = shutil.which("php") or "/usr/bin/php"
SKIP_EXIT = 77


def _to_json(value):
    if isinstance(value, bytes):
        return {"b64": base64.b64encode(value).decode("ascii")}
    if isinstance(value, dict):
        return {k: _to_json(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [_to_json(v) for v in value]
    return value


def _from_json(value):
    if isinstance(value, dict):
        if set(value) == {"b64"}:
            return base64.b64decode(value["b64"])
        return {k: _from_json(v) for k, v in value.items()}
    if isinstance(value, list):
        return [_from_json(v) for v in value]
    return value


class Run:
    """One PHP run: its result, what it wrote to the error log, and all it
    printed (nothing but the JSON answer when no PHP message came out)."""

    def __init__(self, result, log, stdout, stderr):
        self.result = result
        self.log = log
        self.stdout = stdout
        self.stderr = stderr


def RunPhp(op, args, ini=None, env=None, server=None, umask=None, drop_dac=False,
           timeout=60, file_blocks=None):
    with tempfile.TemporaryDirectory(prefix="mailvane-php-") as scratch:
        log = os.path.join(scratch, "error.log")
        settings = {"display_errors": "1", "error_reporting": str(32767),
                    "log_errors": "1", "error_log": log, "html_errors": "0"}
        settings.update(ini or {})
        # No php.ini: the fragments must work with PHP's core alone.
        cmd = [PHP, "-n"]
        for key, value in settings.items():
            cmd += ["-d", f"{key}={value}"]
        cmd += [DRIVER, FRAGMENTS]
        if drop_dac:
            # Root passes every permission check; without these two
            # capabilities the modes count for it too.
            cmd = ["setpriv", "--bounding-set=-dac_override,-dac_read_search"] + cmd
        if umask is not None:
            cmd = ["sh", "-c", f"umask {umask:03o}; exec \"$@\"", "sh"] + cmd
        if file_blocks is not None:
            # No file may grow past so many 512-byte blocks: a write past
            # that fails as on a full disk (the signal it would raise is
            # ignored, and stays so across exec).
            cmd = ["sh", "-c", f"trap '' XFSZ; ulimit -f {file_blocks}; exec \"$@\"",
                   "sh"] + cmd
        request = {"op": op, "args": args, "server": server or {}}
        full_env = dict(os.environ)
        full_env.pop("MAILVANE_SMTP_PASSWORD", None)
        full_env.update(env or {})
        proc = subprocess.run(cmd, input=json.dumps(_to_json(request)).encode(),
                              capture_output=True, timeout=timeout, env=full_env)
        text = b""
        if os.path.exists(log):
            with open(log, "rb") as f:
                text = f.read()
        try:
            result = _from_json(json.loads(proc.stdout))
        except ValueError:
            raise AssertionError(f"PHP printed more than its answer (exit {proc.returncode}):\n"
                                 f"{proc.stdout[:3000]!r}\n{proc.stderr[:2000]!r}")
        return Run(result, text, proc.stdout, proc.stderr)


def LogLines(run):
    """The error log's own lines (PHP puts a time stamp in front)."""
    return [line for line in run.log.decode("utf-8", "replace").splitlines() if line]


class TestCa:
    """A certificate authority made for one test run, and server
    certificates it signs, each for the names given."""

    def __init__(self, folder):
        self.folder = folder
        self.cert = os.path.join(folder, "ca.pem")
        key = os.path.join(folder, "ca.key")
        self._openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                      "-out", self.cert, "-days", "2", "-subj", "/CN=Mailvane test CA",
                      "-addext", "basicConstraints=critical,CA:TRUE",
                      "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        self.key = key

    def _openssl(self, *args):
        run = subprocess.run(["openssl"] + list(args), capture_output=True, timeout=60)
        if run.returncode != 0:
            raise RuntimeError(f"openssl {args[0]} failed: {run.stderr.decode()}")

    def Issue(self, name, alt_names):
        key = os.path.join(self.folder, name + ".key")
        csr = os.path.join(self.folder, name + ".csr")
        cert = os.path.join(self.folder, name + ".pem")
        ext = os.path.join(self.folder, name + ".ext")
        with open(ext, "w") as f:
            f.write("subjectAltName=" + ",".join(alt_names) + "\n"
                    "extendedKeyUsage=serverAuth\n")
        self._openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
                      "-subj", "/CN=" + name)
        self._openssl("x509", "-req", "-in", csr, "-CA", self.cert, "-CAkey", self.key,
                      "-CAcreateserial", "-out", cert, "-days", "2", "-extfile", ext)
        return cert, key


def Main():
    """Runs the module's tests; exit 77 when PHP is missing or when every
    test that ran was skipped, with the reasons printed."""
    if not os.access(PHP, os.X_OK):
        print(f"SKIPPED: {PHP} is not installed (Debian package php-cli)")
        sys.exit(SKIP_EXIT)
    program = unittest.main(module="__main__", exit=False, verbosity=2)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun and len(result.skipped) == result.testsRun:
        for test, reason in result.skipped:
            print(f"SKIPPED: {test.id()}: {reason}")
        sys.exit(SKIP_EXIT)
    sys.exit(0)
