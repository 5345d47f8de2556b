#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Files a visitor attaches, against the generated script under real PHP.

Groups, chosen with --group:
  checks   multipart posts sent straight to PHP's built-in server: each check
           of the script (a program named .pdf, a PNG named .pdf, a kind not
           taken, one byte over the size, one file too many, text that is no
           UTF-8) refuses the post with a page naming the file and mails
           nothing; the host's own limits (upload_max_filesize,
           post_max_size, max_file_uploads) are named; a name with a path
           and control characters is mailed cleaned; the mail holds every
           file byte for byte after the text part, unchanged; a robot's post
           mails nothing and its spam copy holds the text only; nothing is
           left under the document root or in PHP's upload folder; a German
           and an Arabic form give these lines in their language, the name
           escaped once, and the owner's wording of a line replaces it;
  browser  a visitor in Chromium attaches two files, and the mail holds both
           byte for byte, through mail() and through the script's SMTP
           client to a private Exim;
  smtp     through Exim: the files arrive byte for byte and the archive keeps
           what Exim received; a message over the server's SIZE is a failed
           delivery, kept in the archive as failed; a comma list of owners
           makes each address a recipient.

Exit status: 0 when every case passed, 1 when one failed, 77 (SKIPPED) when
mailvane-gen, PHP, Chromium or Exim is missing or won't start.
"""

import argparse
import email
import email.policy
import email.utils
import html
import http.client
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import traceback

from mailvane_testing import page_checks
from mailvane_testing import site as served
from mailvane_testing.common import SKIP_EXIT, CaseFailed, Check, CheckEqual, Skipped
from mailvane_testing.robot_site import PHP_TROUBLE, Multipart

OWNER = "owner@example.com"
SENDER = "forms@example.com"
OWNER_LIST = "owner@example.com, boss@m\u00fcnchen.example"
OWNER_LIST_ASCII = ["owner@example.com", "boss@xn--mnchen-3ya.example"]
SENT = "Email was sucesfully sent to: "
NOT_SENT = "Email message wasn't sent"
# What a German form's error page says, and what it must not.
GERMAN = ("Die E-Mail wurde nicht gesendet", "Die E-Mail wurde gesendet an: ")
VISITOR = {"name": "Ada Lovelace", "email": "ada@example.org", "subject": "My order",
           "message": "The parcel came damaged.\r\n.A line with a dot.\r\nPhotos attached."}


def Bytes(start, size):
    """A file of `size` bytes that starts as given, the rest varied."""
    body = bytes((i * 7 + 3) % 256 for i in range(max(0, size - len(start))))
    return (start + body)[:size]


PDF = Bytes(b"%PDF-1.4\n", 1024)
PNG = Bytes(b"\x89PNG\r\n\x1a\n", 900)
JPEG = Bytes(b"\xff\xd8\xff\xe0", 700)
GIF = Bytes(b"GIF89a", 300)
DOCX = Bytes(b"PK\x03\x04", 800)
PROGRAM = Bytes(b"MZ\x90\x00\x03\x00", 600)
UTF8_TEXT = "Grüße, こんにちは.\r\n".encode()
LATIN1_TEXT = "Grüße".encode("latin-1")
NUL_TEXT = b"a line\x00with NUL\n"


class Answer:
    def __init__(self, status, body):
        self.status = status
        self.page = body
        # As a reader sees it: the page escapes what it shows.
        self.text = html.unescape(body.decode("utf-8", "replace"))


def PostFiles(port, script, files, fields=None, field="attachments[]"):
    body, kind = Multipart(VISITOR if fields is None else fields, files, field)
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=90)
    try:
        conn.request("POST", "/" + script, body, {"Content-Type": kind})
        r = conn.getresponse()
        answer = Answer(r.status, r.read())
    finally:
        conn.close()
    Check(not PHP_TROUBLE.search(answer.page), f"PHP printed a message:\n{answer.text[:1500]}")
    return answer


def Generate(gen, script, args, to=OWNER):
    cmd = [gen, "--script", script, "--to", to, "--modern"] + args
    run = subprocess.run(cmd, capture_output=True, timeout=60)
    Check(run.returncode == 0, f"mailvane-gen {shlex.join(cmd[1:])} exited {run.returncode}: "
          f"{run.stderr.decode(errors='replace')}")
    return run.stdout


def Attached(raw):
    """[(name decoded from filename*, fallback name, type, content)] of a
    mail, after its text part, parsed strictly."""
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    CheckEqual(list(msg.defects), [], "defects of the mail")
    CheckEqual(msg.get_content_type(), "multipart/mixed", "the mail's type")
    parts = list(msg.iter_parts())
    CheckEqual(parts[0].get_content_type(), "text/plain", "the first part")
    found = []
    legacy = email.message_from_bytes(raw)
    for part, old in zip(parts[1:], legacy.get_payload()[1:]):
        CheckEqual(list(part.defects), [], "defects of a file's part")
        CheckEqual(part["Content-Transfer-Encoding"], "base64", "a file's encoding")
        encoded = old.get_payload()
        lines = encoded.replace("\r\n", "\n").rstrip("\n").split("\n")
        Check(all(len(line) <= 76 for line in lines) and all(len(l) == 76 for l in lines[:-1]),
              "base64 lines are not 76 characters")
        star = old.get_param("filename", header="content-disposition")
        params = dict((k, v) for k, v in old.get_params(header="content-disposition")[1:]
                      if isinstance(v, tuple))
        decoded = email.utils.collapse_rfc2231_value(params["filename"]) if params else None
        found.append((decoded, email.utils.collapse_rfc2231_value(star),
                      part.get_content_type(), old.get_payload(decode=True)))
    return found


def TextPart(raw):
    """The text part's headers and body lines as sent, the Time line left
    out (the line break that ends a part belongs to the boundary after it)."""
    msg = email.message_from_bytes(raw)
    part = msg.get_payload()[0] if msg.is_multipart() else msg
    body = part.get_payload(decode=True).rstrip(b"\r\n")
    body = [l for l in body.split(b"\r\n") if not l.startswith(b"Time: ")]
    return (part["Content-Type"], part["Content-Transfer-Encoding"], body)


class PlainSite(served.Site):
    """A folder served by PHP with mail() captured; uploads go to a
    folder of the test's own so that what PHP leaves there shows. Each
    script's snippet is on a page of its own, NAME.html for NAME.php."""

    def __init__(self, root, gen, scripts, ini=()):
        super().__init__(root, "keep")
        self.uploads = os.path.join(root, "uploads")
        os.makedirs(self.uploads)
        self.ini = [("upload_tmp_dir", self.uploads), ("display_errors", "1"),
                    ("html_errors", "0")] + list(ini)
        for name, args in scripts.items():
            snippet = Generate(gen, os.path.join(self.docroot, name),
                               [a.replace("@ROOT@", root) for a in args])
            with open(os.path.join(self.docroot, name[:-4] + ".html"), "wb") as f:
                f.write(served.CONTACT_PAGE_HEAD + snippet + served.CONTACT_PAGE_TAIL)
        self.served = sorted(os.listdir(self.docroot))
        self.seen = 0

    def NewMails(self):
        mails = self.Mails()
        fresh = mails[self.seen:]
        self.seen = len(mails)
        return fresh

    def CheckNoPhpErrors(self, expected):
        # The robot layers' own line for each post they refuse is no error.
        lines = [l for l in self._LogLines() if not re.search(expected, l)
                 and not re.search(r"mailvane: the [a-z]+ layer refused a post", l)]
        CheckEqual(lines, [], "PHP's log")

    def CheckNothingLeft(self):
        CheckEqual(sorted(os.listdir(self.docroot)), self.served, "files under the document root")
        CheckEqual(os.listdir(self.uploads), [], "files left in PHP's upload folder")


# -- the checks group -----------------------------------------------------


def CheckCases(gen, scratch):
    scripts = {
        "files.php": ["--attachments", "2", "--attachment-kb", "1"],
        "text.php": ["--attachments", "2", "--attachment-kb", "1", "--attachment-types",
                     "txt,PDF"],
        "big.php": ["--attachments", "3", "--sender", SENDER],
        "plain.php": ["--sender", SENDER],
        "robots.php": ["--attachments", "2", "--honeypot", "--archive", "@ROOT@/archive"],
        "german.php": ["--attachments", "2", "--attachment-kb", "1", "--language", "de"],
        "arabic.php": ["--attachments", "1", "--attachment-kb", "1", "--language", "ar"],
        "worded.php": ["--attachments", "2", "--attachment-kb", "1", "--text", "file_too_large",
                       "Too big for this form: {name} (over {size})"],
    }
    site = PlainSite(os.path.join(scratch, "checks"), gen, scripts)
    os.makedirs(os.path.join(site.root, "archive"), 0o700)
    site.Start()
    limited = {}
    for setting, value in (("upload_max_filesize", "2K"), ("post_max_size", "4K"),
                           ("max_file_uploads", "1")):
        s = PlainSite(os.path.join(scratch, "limit-" + setting), gen,
                      {"big.php": scripts["big.php"],
                       "grosse.php": scripts["big.php"] + ["--language", "de"]},
                      ini=[(setting, value)])
        s.Start()
        limited[setting] = s
    sites = [site] + list(limited.values())

    def refused(script, files, *texts, on=None, says=(NOT_SENT, SENT)):
        s = on or site
        answer = PostFiles(s.port, script, files)
        unsent, sent = says
        Check(unsent in answer.text and sent not in answer.text,
              f"{script}: not the error page:\n{answer.text[:1500]}")
        for text in texts:
            Check(text in answer.text, f"{script}: the page lacks {text!r}:\n{answer.text[:1500]}")
        CheckEqual(s.NewMails(), [], f"{script}: mails sent for a refused post")
        s.CheckNothingLeft()
        return answer

    def mailed(script, files, on=None):
        s = on or site
        answer = PostFiles(s.port, script, files)
        Check(SENT + OWNER in answer.text, f"{script}: not the confirmation page:\n"
              f"{answer.text[:1500]}")
        mails = s.NewMails()
        CheckEqual(len(mails), 1, f"{script}: mails sent")
        s.CheckNothingLeft()
        return mails[0].raw

    cases = []

    def case(title):
        def add(function):
            cases.append((title, function))
            return function
        return add

    @case("two files mailed byte for byte after the text part, unchanged")
    def _():
        raw = mailed("big.php", [("report.pdf", PDF), ("photo.PNG", PNG)])
        CheckEqual([(n, t, c) for n, _, t, c in Attached(raw)],
                   [("report.pdf", "application/pdf", PDF), ("photo.PNG", "image/png", PNG)],
                   "the files mailed")
        plain = PostFiles(site.port, "plain.php", [], fields=VISITOR)
        Check(SENT in plain.text, "plain.php did not send")
        CheckEqual(TextPart(raw), TextPart(site.NewMails()[0].raw),
                   "the text part against the mail without files")

    @case("every kind of the default list is taken")
    def _():
        files = [("a.jpg", JPEG), ("b.jpeg", JPEG), ("c.gif", GIF)]
        raw = mailed("big.php", files)
        CheckEqual([(t, c) for _, _, t, c in Attached(raw)],
                   [("image/jpeg", JPEG), ("image/jpeg", JPEG), ("image/gif", GIF)], "types")
        raw = mailed("big.php", [("cv.docx", DOCX), ("t.xlsx", DOCX), ("t.odt", DOCX)])
        CheckEqual([t for _, _, t, _ in Attached(raw)],
                   ["application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                    "application/vnd.oasis.opendocument.text"], "office types")

    @case("a program named .pdf")
    def _():
        refused("files.php", [("invoice.pdf", PROGRAM)],
                '"invoice.pdf" is not a PDF file, though its name says so')

    @case("a PNG named .pdf, next to a good file")
    def _():
        refused("files.php", [("good.pdf", PDF[:500]), ("scan.pdf", PNG)],
                '"scan.pdf" is not a PDF file')

    @case("a kind the form doesn't take")
    def _():
        refused("files.php", [("setup.exe", PROGRAM)], '"setup.exe" is not of a kind the form '
                "takes (pdf, jpg, jpeg, png, gif, txt, docx, xlsx, odt, ods)")
        refused("text.php", [("photo.png", PNG)], '"photo.png" is not of a kind the form takes '
                "(txt, pdf)")

    @case("one byte over the size, and the size itself")
    def _():
        refused("files.php", [("long.pdf", Bytes(b"%PDF-", 1025))],
                '"long.pdf" is larger than 1 kB, the most the form takes for one file')
        raw = mailed("files.php", [("exact.pdf", Bytes(b"%PDF-", 1024))])
        CheckEqual(Attached(raw)[0][3], Bytes(b"%PDF-", 1024), "the file of exactly 1 kB")

    @case("one file too many")
    def _():
        refused("files.php", [("a.pdf", PDF[:100]), ("b.pdf", PDF[:100]), ("c.pdf", PDF[:100])],
                '"c.pdf" is one too many: the form takes at most 2 files')

    @case("text must be UTF-8 without NUL")
    def _():
        raw = mailed("text.php", [("notes.txt", UTF8_TEXT)])
        CheckEqual(Attached(raw)[0][2:], ("text/plain", UTF8_TEXT), "the text file mailed")
        refused("text.php", [("latin.txt", LATIN1_TEXT)], '"latin.txt" is not UTF-8 text')
        refused("text.php", [("nul.txt", NUL_TEXT)], '"nul.txt" is not UTF-8 text')

    @case("a name with a path and control characters")
    def _():
        raw = mailed("big.php", [(b"C:\\Users\\ada\\..\\sc\x01an\x1b \x7fpage.pdf", PDF)])
        CheckEqual([n for n, _, _, _ in Attached(raw)], ["scan page.pdf"], "the name mailed")
        answer = PostFiles(site.port, "files.php", [("<script>x\x02.pdf", PROGRAM)])
        Check(b"The file &quot;&lt;script&gt;x.pdf&quot; is not a PDF" in answer.page,
              f"the page does not name the file escaped:\n{answer.text[:1500]}")

    @case("a long non-ASCII name is cut to 100 characters, its extension kept")
    def _():
        raw = mailed("big.php", [("Ä" * 150 + ".pdf", PDF)])
        name, fallback, _, content = Attached(raw)[0]
        CheckEqual((name, content), ("Ä" * 96 + ".pdf", PDF), "the name and content mailed")
        CheckEqual(fallback, "_" * 96 + ".pdf", "the ASCII fallback")
        for line in raw.split(b"\r\n"):
            Check(len(line) <= 998, f"a line of {len(line)} octets")

    @case("the host's upload_max_filesize")
    def _():
        refused("big.php", [("scan.pdf", Bytes(b"%PDF-", 3000))],
                '"scan.pdf" is larger than this server takes for one file '
                "(upload_max_filesize = 2K)", on=limited["upload_max_filesize"])

    @case("the host's post_max_size")
    def _():
        refused("big.php", [("scan.pdf", Bytes(b"%PDF-", 6000))],
                "larger than this server takes in one post (post_max_size = 4K)",
                on=limited["post_max_size"])

    @case("the host's max_file_uploads")
    def _():
        refused("big.php", [("a.pdf", PDF), ("b.pdf", PDF)],
                "at most 1 files in one post (max_file_uploads)", on=limited["max_file_uploads"])

    @case("a German form's lines about refused files, the name escaped once")
    def _():
        # Placeholders in a name stay as they are: they are filled once.
        name = "Bericht <b>{size} & Co.exe"
        answer = refused("german.php", [(name, PROGRAM)],
                         f"Die Datei „{name}“ hat keinen Dateityp, den das Formular annimmt (pdf, "
                         "jpg, jpeg, png, gif, txt, docx, xlsx, odt, ods)", says=GERMAN)
        Check("„Bericht &lt;b&gt;{size} &amp; Co.exe“".encode() in answer.page,
              f"the page does not name the file escaped once:\n{answer.page[:1500]!r}")
        refused("german.php", [("a.pdf", PDF[:100]), ("b.pdf", PDF[:100]), ("c.pdf", PDF[:100])],
                "Die Datei „c.pdf“ ist eine zu viel: Das Formular nimmt höchstens 2 Dateien an",
                says=GERMAN)
        refused("german.php", [("groß & klein.pdf", Bytes(b"%PDF-", 1025))],
                "Die Datei „groß & klein.pdf“ ist größer als 1 kB; mehr nimmt das Formular für "
                "eine Datei nicht an", says=GERMAN)
        # A name of control characters alone is cleaned to none.
        refused("german.php", [("rechnung.pdf", PROGRAM), (b"\x01\x02", PNG)],
                "Die Datei „rechnung.pdf“ ist dem Namen nach eine PDF-Datei, dem Inhalt nach "
                "aber nicht", "Die Datei „(ohne Namen)“ hat keinen Dateityp", says=GERMAN)

    @case("the host's limits named in German")
    def _():
        refused("grosse.php", [("scan.pdf", Bytes(b"%PDF-", 3000))],
                "Die Datei „scan.pdf“ ist größer, als dieser Server für eine Datei annimmt "
                "(upload_max_filesize = 2K)", on=limited["upload_max_filesize"], says=GERMAN)
        refused("grosse.php", [("scan.pdf", Bytes(b"%PDF-", 6000))],
                "Die Dateien waren größer, als dieser Server auf einmal annimmt "
                "(post_max_size = 4K)", on=limited["post_max_size"], says=GERMAN)
        refused("grosse.php", [("a.pdf", PDF), ("b.pdf", PDF)],
                "Dieser Server nimmt höchstens 1 Dateien auf einmal an (max_file_uploads)",
                on=limited["max_file_uploads"], says=GERMAN)

    @case("an Arabic form's line about a file too many, on its right-to-left page")
    def _():
        answer = refused("arabic.php", [("a.pdf", PDF[:100]), ("<b>.pdf", PDF[:100])],
                         "الملف «<b>.pdf» زائد عن العدد: الحد الأقصى لعدد الملفات في النموذج 1",
                         says=("لم يتم إرسال البريد", "تم إرسال البريد إلى: "))
        Check(b' lang="ar" dir="rtl"' in answer.page, "the error page is not right to left")
        Check("«&lt;b&gt;.pdf»".encode() in answer.page, "the name is not escaped once")

    @case("the owner's wording of a file's line reaches the page")
    def _():
        refused("worded.php", [("long.pdf", Bytes(b"%PDF-", 1025))],
                "Too big for this form: long.pdf (over 1 kB)")
        refused("worded.php", [("setup.exe", PROGRAM)], '"setup.exe" is not of a kind the form')

    @case("a robot's post mails no file; its spam copy is the text alone")
    def _():
        fields = dict(VISITOR, website="http://spam.example")
        answer = PostFiles(site.port, "robots.php", [("a.pdf", PDF)], fields=fields)
        Check(SENT in answer.text, f"the robot was not given the neutral answer:\n{answer.text}")
        CheckEqual(site.NewMails(), [], "mails sent for a robot")
        spam = os.path.join(site.root, "archive", "spam")
        names = os.listdir(spam)
        CheckEqual(len(names), 1, "spam copies kept")
        with open(os.path.join(spam, names[0]), "rb") as f:
            kept = f.read()
        msg = email.message_from_bytes(kept, policy=email.policy.default)
        CheckEqual(msg.get_content_type(), "text/plain", "the spam copy's type")
        Check(PDF[:40] not in kept and b"JVBER" not in kept, "the spam copy holds the file")
        site.CheckNothingLeft()

    return cases, sites


# -- the browser group ----------------------------------------------------


def BrowserCases(gen, scratch):
    from mailvane_testing.mail import exim, tlsca
    ca = tlsca.TestCA(os.path.join(scratch, "ca"))
    mta = exim.Exim(ca)
    closers = [mta.Remove]
    mta.Start()
    secrets = os.path.join(scratch, "secrets")
    os.makedirs(secrets, 0o700)
    password_file = os.path.join(secrets, "smtp-password")
    with open(password_file, "w") as f:
        f.write(mta.password + "\n")
    smtp = ["--attachments", "2", "--sender", SENDER, "--smtp",
            f"localhost:{mta.submission_port}", "--smtp-user", mta.user,
            "--smtp-password-file", password_file]
    web = PlainSite(os.path.join(scratch, "site"), gen,
                    {"by-mail.php": ["--attachments", "2"], "by-smtp.php": smtp},
                    ini=[("openssl.cafile", ca.cafile)])
    closers.insert(0, web.Stop)
    web.Start()
    try:
        driver, service = page_checks.StartChromium(scratch)
    except page_checks.Missing as e:
        raise Skipped(str(e))
    closers.insert(0, lambda: page_checks.StopChromium(driver, service))
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
    files = {"scan.pdf": PDF, "photo.png": PNG}
    paths = []
    for name, content in files.items():
        path = os.path.join(scratch, name)
        with open(path, "wb") as f:
            f.write(content)
        paths.append(path)

    def attach_and_send(page):
        """Fills the form of the page as a visitor does, picks both files
        and sends; the answer page's text."""
        driver.get(web.Url(page))
        for name, value in VISITOR.items():
            driver.find_element(By.NAME, name).send_keys(value.replace("\r\n", "\n"))
        driver.find_element(By.NAME, "attachments[]").send_keys("\n".join(paths))
        driver.execute_script("window.mailvaneContactPage = true;")
        driver.find_element(By.CSS_SELECTOR, 'input[type="submit"]').click()
        WebDriverWait(driver, 30, poll_frequency=0.1).until(lambda d: d.execute_script(
            "return document.readyState === 'complete' && !window.mailvaneContactPage;"))
        return driver.find_element(By.TAG_NAME, "body").text

    def through_mail():
        text = attach_and_send("by-mail.html")
        Check(SENT + OWNER in text, f"not the confirmation page:\n{text}")
        mails = web.NewMails()
        CheckEqual(len(mails), 1, "mails sent")
        CheckEqual([(n, c) for n, _, _, c in Attached(mails[0].raw)], list(files.items()),
                   "the files in the mail")

    def through_smtp():
        text = attach_and_send("by-smtp.html")
        Check(SENT + OWNER in text, f"not the confirmation page:\n{text}")
        delivered = mta.WaitForMessages(1)
        CheckEqual(len(delivered), 1, "messages Exim took")
        CheckEqual([(n, c) for n, _, _, c in Attached(delivered[0].raw)], list(files.items()),
                   "the files in the mail")

    return [("mail(): two files from Chromium", through_mail),
            ("SMTP: two files from Chromium", through_smtp)], closers


# -- the smtp group -------------------------------------------------------


def SmtpCases(gen, scratch):
    from mailvane_testing.mail import exim, php, tlsca
    php.CheckPhp()
    ca = tlsca.TestCA(os.path.join(scratch, "ca"))
    # In the system's temporary folder, where Exim's own user can reach
    # them (the scratch folder may be closed to it).
    mta = exim.Exim(ca)
    small = exim.Exim(ca, size_limit="20K")
    started = []
    for server in (mta, small):
        server.Start()
        started.append(server)
    secrets = os.path.join(scratch, "secrets")
    os.makedirs(secrets, 0o700)
    password_file = os.path.join(secrets, "smtp-password")
    with open(password_file, "w") as f:
        f.write(mta.password + "\n")
    docroot = os.path.join(scratch, "www")
    os.makedirs(docroot)
    archives = {}
    for name, server in (("kept.php", mta), ("small.php", small)):
        archives[name] = os.path.join(scratch, "archive-" + name)
        os.makedirs(archives[name], 0o700)
        Generate(gen, os.path.join(docroot, name), [
            "--attachments", "3", "--sender", SENDER, "--utf8",
            "--smtp", f"localhost:{server.submission_port}", "--smtp-user", server.user,
            "--smtp-password-file", password_file, "--archive", archives[name]])
    Generate(gen, os.path.join(docroot, "list.php"), [
        "--attachments", "1", "--sender", SENDER, "--smtp", f"localhost:{mta.submission_port}",
        "--smtp-user", mta.user, "--smtp-password-file", password_file], to=OWNER_LIST)
    server = php.PhpServer(docroot, os.path.join(scratch, "php"), cafile=ca.cafile,
                           ini=[("upload_max_filesize", "8M"), ("post_max_size", "32M")])
    os.makedirs(server.folder)
    server.Start()
    started.append(server)

    def kept(name):
        folder = archives[name]
        names = sorted(os.listdir(folder))
        CheckEqual(len(names), 1, f"{name}: files in the archive")
        with open(os.path.join(folder, names[0]), "rb") as f:
            return names[0], f.read()

    def arrive_whole():
        big = Bytes(b"%PDF-1.7\n", 3 * 1024 * 1024 + 17)
        files = [("Bericht Köln.pdf", big), ("photo.png", PNG), ("notes.txt", UTF8_TEXT)]
        answer = PostFiles(server.port, "kept.php", files)
        Check(SENT in answer.text, f"not the confirmation page:\n{answer.text[:1500]}")
        CheckEqual(server.Diagnostics(answer), [], "PHP diagnostics")
        delivered = mta.WaitForMessages(1)
        CheckEqual(len(delivered), 1, "messages Exim took")
        CheckEqual([(n, c) for n, _, _, c in Attached(delivered[0].raw)],
                   [(n, c) for n, c in files], "the files Exim received")
        CheckEqual(TextPart(delivered[0].raw)[2][5:8],
                   [b"Message: ", b"The parcel came damaged.", b".A line with a dot."],
                   "the text part with its line that starts with a dot")
        name, text = kept("kept.php")
        Check(not name.endswith(".failed.eml"), f"the archive file {name} is marked failed")
        CheckEqual(text, delivered[0].submitted, "the archive against what Exim received")

    def over_size():
        files = [("a.pdf", Bytes(b"%PDF-", 9000)), ("b.pdf", Bytes(b"%PDF-", 9000))]
        answer = PostFiles(server.port, "small.php", files)
        Check(NOT_SENT in answer.text and SENT not in answer.text,
              f"success claimed for a message over SIZE:\n{answer.text[:1500]}")
        lines = [l for l in server.ErrorLog().splitlines() if "mailvane:" in l]
        CheckEqual(len(lines), 1, f"error-log lines {lines}")
        Check("over the server's limit of 20480 bytes (SIZE)" in lines[0], lines[0])
        CheckEqual(small.Messages(), [], "messages the small server took")
        name, text = kept("small.php")
        Check(name.endswith(".failed.eml"), f"the archive file {name} is not marked failed")
        CheckEqual([c for _, _, _, c in Attached(text)], [c for _, c in files],
                   "the files in the failed archive copy")

    def every_owner_a_recipient():
        before = len(mta.Messages())
        answer = PostFiles(server.port, "list.php", [("photo.png", PNG)])
        Check(SENT in answer.text, f"not the confirmation page:\n{answer.text[:1500]}")
        CheckEqual(server.Diagnostics(answer), [], "PHP diagnostics")
        # Exim takes one RCPT per address and delivers a copy to each.
        delivered = mta.WaitForMessages(before + len(OWNER_LIST_ASCII))[before:]
        CheckEqual(sorted(a for m in delivered for a in m.envelope_to), sorted(OWNER_LIST_ASCII),
                   "the envelope's recipients")
        for message in delivered:
            CheckEqual([(n, c) for n, _, _, c in Attached(message.raw)], [("photo.png", PNG)],
                       "the file Exim received")

    return [("files arrive whole; the archive keeps them", arrive_whole),
            ("a message over the server's SIZE fails, kept as failed", over_size),
            ("a comma list of owners: one recipient each", every_owner_a_recipient)], \
        [getattr(s, "Remove", s.Stop) for s in reversed(started)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--gen")
    parser.add_argument("--group", required=True, choices=("checks", "browser", "smtp"))
    parser.add_argument("--scratch", required=True)
    args = parser.parse_args()
    os.makedirs(args.scratch, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix=f"attachments-{args.group}-", dir=args.scratch)
    failures = []
    closers = []
    try:
        if not args.gen or not os.access(args.gen, os.X_OK):
            raise Skipped(f"mailvane-gen is not built ({args.gen or 'no path given'})")
        if not os.access(served.PHP, os.X_OK):
            raise Skipped(f"{served.PHP} is not installed (Debian package php-cli)")
        if args.group == "checks":
            cases, sites = CheckCases(args.gen, scratch)
            closers = [s.Stop for s in sites]
        elif args.group == "browser":
            cases, closers = BrowserCases(args.gen, scratch)
        else:
            cases, closers = SmtpCases(args.gen, scratch)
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
        if args.group == "checks":
            # PHP itself warns of a post over post_max_size or
            # max_file_uploads before the script runs; nothing else may be
            # in any log.
            for site in sites:
                site.CheckNoPhpErrors(expected=r"PHP Warning:  (POST Content-Length of \d+ bytes "
                                      r"exceeds the limit of 4096 bytes|Maximum number of "
                                      r"allowable file uploads has been exceeded) in Unknown "
                                      r"on line 0")
    except Skipped as e:
        print(f"SKIPPED: {e}")
        return SKIP_EXIT
    except CaseFailed as e:
        failures.append(str(e))
        print(f"FAIL  {e}")
    finally:
        for close in closers:
            try:
                close()
            except Exception:
                traceback.print_exc()
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        print(f"{len(failures)} case(s) failed: " + "; ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
