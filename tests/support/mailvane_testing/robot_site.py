# SPDX-License-Identifier: MIT
"""A generated contact form with robot layers, served by PHP's built-in server.

Shared by the robot tests: mailvane-gen writes the script and the snippet
into a fresh site folder, PHP serves it on a loopback port chosen first (an
allowed site names the port), with display_errors on and every error
reported, and mail() handed to a capture script. Plain HTTP posts go out
from any loopback address, which the script sees as REMOTE_ADDR; tokens
can be made with the build's secret, read from the script, for any time.
"""

import email
import email.policy
import hashlib
import hmac
import http.client
import os
import re
import shlex
import subprocess
import urllib.parse
import uuid

from . import site
from .common import Check, FreeLoopbackPort

TOKEN_FIELD = "mailvane-token"
# What PHP prints into a page for a warning, notice or error under
# display_errors (with html_errors off: "Warning: ..." at a line start).
PHP_TROUBLE = re.compile(rb"(^|\n|>)\s*(PHP )?(Warning|Notice|Deprecated|Fatal error|Parse error)"
                         rb"(</b>)?:", re.I)
SECRET = re.compile(rb'\$mailvane_secret = "([0-9a-f]{64})";')

# Takes sendmail's place. Posts run at once here (several server workers),
# so every message gets a name of its own (time and process id) and appears
# whole, through a rename.
SINK_AT_ONCE = """#!/bin/sh
name={spool}/mail-$(date +%s%N)$$
cat > "$name.part" && mv "$name.part" "$name.eml"
"""


def Multipart(fields, files, field="attachments[]", boundary=None):
    """The body and content type of a form post with files, as a browser
    sends it: each file (name as text or bytes, content). The boundary is
    random unless given."""
    boundary = boundary or "----mailvane-test-" + uuid.uuid4().hex
    out = []
    for key, value in fields.items():
        out.append(f'--{boundary}\r\nContent-Disposition: form-data; name="{key}"\r\n\r\n'
                   .encode() + value.encode() + b"\r\n")
    for name, content in files:
        raw = name.encode() if isinstance(name, str) else name
        out.append(f'--{boundary}\r\nContent-Disposition: form-data; name="{field}"; '
                   .encode() + b'filename="' + raw + b'"\r\n'
                   b"Content-Type: application/octet-stream\r\n\r\n" + content + b"\r\n")
    out.append(f"--{boundary}--\r\n".encode())
    return b"".join(out), f"multipart/form-data; boundary={boundary}"


class Answer:
    def __init__(self, status, headers, page):
        self.status = status
        self.headers = headers
        self.page = page

    def Says(self, text):
        return text.encode() in self.page


class RobotSite(site.Site):
    def __init__(self, root, gen, gen_args, script_name="contact.php", env=None):
        super().__init__(root, "keep", ini=(("display_errors", "1"), ("html_errors", "0")))
        with open(self.sink, "w") as f:
            f.write(SINK_AT_ONCE.format(spool=shlex.quote(self.spool)))
        self.gen = gen
        self.script_name = script_name
        self.script = os.path.join(self.docroot, script_name)
        self.env = env or {}
        self.port = FreeLoopbackPort()
        self.origin = f"http://127.0.0.1:{self.port}"
        # "@ORIGIN@" in an argument stands for this site's own origin,
        # "@PORT@" for its port, "@DOCROOT@" for its document root.
        args = [a.replace("@ORIGIN@", self.origin).replace("@PORT@", str(self.port))
                .replace("@DOCROOT@", self.docroot) for a in gen_args]
        cmd = [gen, "--script", self.script] + args
        run = subprocess.run(cmd, capture_output=True, timeout=60)
        Check(run.returncode == 0, f"mailvane-gen {shlex.join(cmd[1:])} exited "
              f"{run.returncode}: {run.stderr.decode(errors='replace')}")
        self.snippet = run.stdout
        with open(os.path.join(self.docroot, "contact.html"), "wb") as f:
            f.write(site.CONTACT_PAGE_HEAD + run.stdout + site.CONTACT_PAGE_TAIL)
        with open(self.script, "rb") as f:
            self.script_bytes = f.read()
        found = SECRET.search(self.script_bytes)
        self.secret = found.group(1) if found else None

    def Start(self):
        saved = {k: os.environ.get(k) for k in self.env}
        # The server starts on the port the script was built for.
        pick = site.FreeLoopbackPort
        port = self.port
        site.FreeLoopbackPort = lambda: port
        os.environ.update(self.env)
        try:
            super().Start()
        finally:
            site.FreeLoopbackPort = pick
            for k, v in saved.items():
                if v is None:
                    os.environ.pop(k, None)
                else:
                    os.environ[k] = v
        self.port = port
        return self

    # -- clients -------------------------------------------------------------

    def Send(self, method, path, body=None, headers=None, source="127.0.0.1"):
        """One request as given, from the loopback address `source`; the
        answer, checked for messages PHP printed into it."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30,
                                                source_address=(source, 0))
        connection.request(method, path, body=body, headers=dict(headers or {}))
        response = connection.getresponse()
        answer = Answer(response.status, dict(response.getheaders()), response.read())
        connection.close()
        Check(not PHP_TROUBLE.search(answer.page),
              f"PHP printed a message into the page: {answer.page[:400]!r}")
        return answer

    def Request(self, method, path, fields=None, headers=None, source="127.0.0.1"):
        body = urllib.parse.urlencode(fields).encode() if fields is not None else None
        sent = dict(headers or {})
        if body is not None:
            sent["Content-Type"] = "application/x-www-form-urlencoded"
        return self.Send(method, path, body, sent, source)

    def Post(self, subject, message="Are you open on Sunday?", extra=None, headers=None,
             source="127.0.0.1", name="Ada Lovelace", email="ada@example.org"):
        fields = {"name": name, "email": email, "subject": subject, "message": message}
        fields.update(extra or {})
        return self.Request("POST", "/" + urllib.parse.quote(self.script_name), fields,
                            headers, source)

    def PostFiles(self, files, subject="Scans", message="Files attached."):
        """Posts the visitor's fields with the files, as multipart."""
        fields = {"name": "Ada Lovelace", "email": "ada@example.org", "subject": subject,
                  "message": message}
        body, kind = Multipart(fields, files)
        return self.Send("POST", "/" + urllib.parse.quote(self.script_name), body,
                         {"Content-Type": kind})

    def FetchToken(self, source="127.0.0.1"):
        answer = self.Request("GET", "/" + urllib.parse.quote(self.script_name)
                              + "?" + TOKEN_FIELD, source=source)
        Check(answer.status == 200 and re.fullmatch(rb"[0-9]+\.[0-9a-f]{64}", answer.page),
              f"no token from the script: {answer.status} {answer.page[:200]!r}")
        return answer.page.decode()

    def Token(self, made_at):
        """A token as the script makes them, for the given Unix time."""
        Check(self.secret is not None, "the script holds no secret")
        when = str(int(made_at))
        return when + "." + hmac.new(self.secret, b"token " + when.encode(),
                                     hashlib.sha256).hexdigest()

    # -- what came of it ------------------------------------------------------

    def DeliveredSubjects(self):
        # Read as a mail reader does: a long subject is folded over lines.
        subjects = []
        for m in self.Mails():
            parsed = email.message_from_bytes(m.raw, policy=email.policy.default)
            for s in parsed.get_all("Subject", []):
                subjects.append(re.sub(r"^\[webform\] ", "", str(s)))
        return subjects

    def Delivered(self, subject):
        return subject in self.DeliveredSubjects()
