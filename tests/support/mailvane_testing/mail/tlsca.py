# SPDX-License-Identifier: MIT
"""A throw-away certificate authority made with the openssl command: a CA,
a server certificate for "localhost" and 127.0.0.1, and one for another
name, so that a client which skips the name check is caught."""

import os
import shutil
import subprocess

from ..common import Skipped

OPENSSL = shutil.which("openssl") or "/usr/bin/openssl"
WRONG_NAME = "wrong-name.invalid"
KEY = ("-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1")


class Certificate:
    def __init__(self, cert, key):
        self.cert = cert
        self.key = key


class TestCA:
    """Files under `folder`: ca.crt (what clients trust), and server and
    wrong-name certificates with their keys. Keys are EC P-256: quick to
    make, and taken by both OpenSSL (PHP) and GnuTLS (Debian's Exim)."""

    def __init__(self, folder, days=2):
        if not os.path.exists(OPENSSL):
            raise Skipped("the openssl command is not installed")
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.days = str(days)
        self.cafile = os.path.join(folder, "ca.crt")
        self._ca_key = os.path.join(folder, "ca.key")
        self._Run("req", "-x509", "-new", *KEY, "-nodes",
                  "-keyout", self._ca_key, "-out", self.cafile,
                  "-days", self.days, "-subj", "/CN=Mailvane test CA",
                  "-addext", "basicConstraints=critical,CA:TRUE",
                  "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        self.server = self.Issue("server", "localhost",
                                 ["DNS:localhost", "IP:127.0.0.1"])
        self.wrong_name = self.Issue("wrong-name", WRONG_NAME,
                                     ["DNS:" + WRONG_NAME])

    def _Run(self, *args):
        done = subprocess.run([OPENSSL, *args], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if done.returncode != 0:
            raise RuntimeError(f"openssl {args[0]} failed:\n"
                               + done.stdout.decode("utf-8", "replace"))

    def Issue(self, stem, common_name, alt_names):
        key = os.path.join(self.folder, stem + ".key")
        csr = os.path.join(self.folder, stem + ".csr")
        cert = os.path.join(self.folder, stem + ".crt")
        ext = os.path.join(self.folder, stem + ".ext")
        with open(ext, "w") as f:
            f.write("basicConstraints=CA:FALSE\n"
                    "keyUsage=critical,digitalSignature,keyEncipherment\n"
                    "extendedKeyUsage=serverAuth\n"
                    f"subjectAltName={','.join(alt_names)}\n")
        self._Run("req", "-new", *KEY, "-nodes",
                  "-keyout", key, "-out", csr, "-subj", "/CN=" + common_name)
        self._Run("x509", "-req", "-in", csr, "-CA", self.cafile,
                  "-CAkey", self._ca_key, "-CAcreateserial", "-out", cert,
                  "-days", self.days, "-extfile", ext)
        return Certificate(cert, key)
