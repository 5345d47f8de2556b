#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Files a visitor attaches, against what the host does with them, under
the generated script on PHP's built-in server.

Groups, chosen with --group:
  large    ten files of 20 MB, posted twice to one long-running php -S with
           PHP's default max_execution_time of 30 s (the first post leaves
           the heap as a large earlier request does): both are mailed, every
           file byte for byte; the same through mail() on a host whose
           disable_functions takes popen away;
  hosts    file_uploads off: the error page names it and shows the text
           again, nothing is mailed and one log line says why; a multipart
           body with a wrong boundary is named as malformed, not as over
           post_max_size; the confirmation page lists each file's name
           (escaped) and size; a mail() that fails gives a page whose title
           says it wasn't sent.

Exit status: 0 when every case passed, 1 when one failed, 77 (SKIPPED) when
mailvane-gen or PHP is missing or won't start.
"""

import argparse
import base64
import hashlib
import html
import http.client
import os
import re
import shutil
import sys
import tempfile
import traceback

from mailvane_testing import site as served
from mailvane_testing.common import SKIP_EXIT, CaseFailed, Check, CheckEqual, Skipped
from mailvane_testing.robot_site import PHP_TROUBLE, Multipart

OWNER = "owner@example.com"
SENT = "Email was sucesfully sent to: "
NOT_SENT = "Email message wasn't sent"
VISITOR = {"name": "Ada Lovelace", "email": "ada@example.org", "subject": "Scans",
           "message": "The scans you asked for.\r\nAll ten of them."}
BIG = 20 * 1024 * 1024


def Post(port, script, body, kind):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=300)
    try:
        conn.request("POST", "/" + script, body, {"Content-Type": kind})
        r = conn.getresponse()
        status, page = r.status, r.read()
    finally:
        conn.close()
    text = html.unescape(page.decode("utf-8", "replace"))
    Check(not PHP_TROUBLE.search(page), f"PHP printed a message:\n{text[:1500]}")
    return status, page, text


class UploadSite(served.Site):
    def __init__(self, root, gen, scripts, sink="keep", ini=()):
        super().__init__(root, sink)
        self.ini = [("upload_tmp_dir", os.path.join(root, "uploads"))] + list(ini)
        os.makedirs(os.path.join(root, "uploads"))
        for name, args in scripts.items():
            cmd = [gen, "--script", os.path.join(self.docroot, name), "--to", OWNER,
                   "--modern"] + args
            run = served.subprocess.run(cmd, capture_output=True, timeout=60)
            Check(run.returncode == 0, f"mailvane-gen {cmd[1:]}: {run.stderr.decode()}")
        self.seen = 0

    def NewMails(self):
        mails = self.Mails()
        fresh = mails[self.seen:]
        self.seen = len(mails)
        return fresh


def FilesOf(raw):
    """The decoded content of each base64 part of a mail, in order, found
    by its boundary (a strict parser would hold the 270 MB several times)."""
    boundary = re.search(rb'boundary="([^"]+)"', raw).group(1)
    parts = raw.split(b"--" + boundary)[2:-1]
    found = []
    for part in parts:
        head, _, body = part.partition(b"\r\n\r\n")
        Check(b"Content-Transfer-Encoding: base64" in head, "a file part that is not base64")
        lines = body.split(b"\r\n")
        Check(all(len(line) == 76 for line in lines[:-3]), "base64 lines are not 76 characters")
        found.append(base64.b64decode(body))
    return found


def LargeCases(gen, scratch):
    limits = [("upload_max_filesize", "21M"), ("post_max_size", "256M"),
              # Given whole, mail() holds the message twice: 2.8 x 200 MB.
              ("max_file_uploads", "20"), ("memory_limit", "1G"),
              # php-cli turns the limit off; a web server's PHP has 30 s.
              ("max_execution_time", "30")]
    args = ["--attachments", "10", "--attachment-kb", "20480"]
    piped = UploadSite(os.path.join(scratch, "piped"), gen, {"files.php": args}, ini=limits)
    whole = UploadSite(os.path.join(scratch, "whole"), gen, {"files.php": args},
                       ini=limits + [("disable_functions", "popen,proc_open")])
    sites = [piped, whole]
    for s in sites:
        s.Start()
    noise = os.urandom(BIG)
    contents = [b"%PDF-1.7\n%" + bytes([i]) + noise[: BIG - 11] for i in range(10)]
    body, kind = Multipart(VISITOR, [(f"scan-{i}.pdf", c) for i, c in enumerate(contents)])
    digests = [hashlib.sha256(c).hexdigest() for c in contents]
    del contents, noise

    def mailed_twice(s):
        for turn in ("first", "second"):
            status, _, text = Post(s.port, "files.php", body, kind)
            CheckEqual(status, 200, f"the {turn} post's HTTP status")
            Check(SENT + OWNER in text, f"the {turn} post was not mailed:\n{text[:1500]}")
            mails = s.NewMails()
            CheckEqual(len(mails), 1, f"mails of the {turn} post")
            got = [hashlib.sha256(f).hexdigest() for f in FilesOf(mails[0].raw)]
            CheckEqual(got, digests, f"the files of the {turn} post")
            # Emptied, not removed: the count of the spool's mails goes on.
            open(os.path.join(s.spool, "mail-%d.eml" % s.seen), "wb").close()
        s.CheckNoPhpErrors()

    return [("ten 20 MB files, twice in one php -S, piped to sendmail",
             lambda: mailed_twice(piped)),
            ("ten 20 MB files, twice in one php -S, mail() without popen",
             lambda: mailed_twice(whole))], sites


def HostCases(gen, scratch):
    args = ["--attachments", "3", "--attachment-kb", "64"]
    scripts = {"files.php": args, "russian.php": args + ["--language", "ru"]}
    normal = UploadSite(os.path.join(scratch, "normal"), gen, scripts)
    off = UploadSite(os.path.join(scratch, "off"), gen, scripts, ini=[("file_uploads", "0")])
    failing = UploadSite(os.path.join(scratch, "failing"), gen, scripts, sink="fail")
    sites = [normal, off, failing]
    for s in sites:
        s.Start()
    pdf = b"%PDF-1.4\n" + bytes(range(256)) * 8

    def uploads_off():
        for script, says in (("files.php", "file_uploads is off"),
                             ("russian.php", "выключен file_uploads")):
            body, kind = Multipart(VISITOR, [("scan.pdf", pdf)])
            _, _, text = Post(off.port, script, body, kind)
            Check(says in text, f"{script}: the page does not name file_uploads:\n{text[:1500]}")
            Check("All ten of them." in text, f"{script}: the text is not shown again")
            Check(SENT not in text, f"{script}: the page says sent")
        CheckEqual(off.NewMails(), [], "mails with file_uploads off")
        lines = off.ScriptLogLines()
        CheckEqual(len(lines), 2, f"log lines for two posts: {lines}")
        Check(all("file_uploads is off" in line for line in lines), f"the log lines: {lines}")

    def malformed():
        body, kind = Multipart(VISITOR, [("scan.pdf", pdf)])
        _, _, text = Post(normal.port, "files.php", body, kind.replace("boundary=", "boundary=x"))
        Check("did not arrive as a form sends it" in text, f"not named malformed:\n{text[:1500]}")
        Check("post_max_size" not in text, "a malformed body named as over post_max_size")
        CheckEqual(normal.NewMails(), [], "mails of a malformed post")
        Check(any("not the multipart form data" in line for line in normal.ScriptLogLines()),
              "no log line for the malformed post")

    def files_listed():
        files = [("<scan> & co.pdf", pdf), ("tiny.pdf", pdf[:100])]
        body, kind = Multipart(VISITOR, files)
        _, page, text = Post(normal.port, "files.php", body, kind)
        Check(SENT + OWNER in text, f"not mailed:\n{text[:1500]}")
        Check(b"&lt;scan&gt; &amp; co.pdf (3 kB)" in page,
              f"the first file is not listed escaped with its size:\n{page[-1500:]!r}")
        Check(b"tiny.pdf (1 kB)" in page, "the second file is not listed")
        CheckEqual(len(normal.NewMails()), 1, "mails")

    def title_not_sent():
        body, kind = Multipart(VISITOR, [("scan.pdf", pdf)])
        _, _, text = Post(failing.port, "files.php", body, kind)
        title = re.search(r"<title>(.*?)</title>", text, re.S).group(1)
        CheckEqual(title, NOT_SENT, "the title of a page for a mail that wasn't sent")
        Check(NOT_SENT in text.split("</title>", 1)[1], "the heading does not say not sent")
        _, _, text = Post(normal.port, "files.php", body, kind)
        title = re.search(r"<title>(.*?)</title>", text, re.S).group(1)
        CheckEqual(title, "Email Sent", "the title of a page for a mail that was sent")
        normal.NewMails()

    return [("file_uploads off named, the text again, one log line", uploads_off),
            ("a wrong boundary named as malformed", malformed),
            ("the confirmation lists each file escaped with its size", files_listed),
            ("the title says not sent when mail() failed", title_not_sent)], sites


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--gen")
    parser.add_argument("--group", required=True, choices=("large", "hosts"))
    parser.add_argument("--scratch", required=True)
    args = parser.parse_args()
    os.makedirs(args.scratch, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix=f"uploads-{args.group}-", dir=args.scratch)
    failures = []
    sites = []
    try:
        if not args.gen or not os.access(args.gen, os.X_OK):
            raise Skipped(f"mailvane-gen is not built ({args.gen or 'no path given'})")
        if not os.access(served.PHP, os.X_OK):
            raise Skipped(f"{served.PHP} is not installed (Debian package php-cli)")
        cases, sites = (LargeCases if args.group == "large" else HostCases)(args.gen, scratch)
        for title, case in cases:
            try:
                case()
                print(f"PASS  {title}")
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
        for s in sites:
            try:
                s.Stop()
            except Exception:
                traceback.print_exc()
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        print(f"{len(failures)} case(s) failed: " + "; ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
