#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The generated handler script on one more PHP version, against Debian's PHP.

mailvane-gen builds a script for every combination of mode and delivery
option, plus scripts with hostile owner values and odd file names. One batch
of posts (the hostile posts of tests/e2e, the posts of the generator's PHP
tests, error pages, failing and killed sendmail) goes to each script twice:
to Debian's PHP through its built-in web server (the reference), and to the
version under test, PHP compiled to WebAssembly, through
php-wasm-runner.mjs (one Node process for the whole batch).

Both must give the same status, Location and Content-Type, the same page
and the same mails, and nothing else: no warning, notice, deprecation or
error with error_reporting=E_ALL and display_errors=1, on the page or in the
log. Mails may differ in the line endings mail() itself writes (PHP before
8.0 ends its header lines and the body in LF, 8.0 and later in CR LF) and in
what changes from one send to the next (Date, Message-ID, the time in the
body, the reverse lookup of the visitor's address). Every mail is parsed
with Python's email package (policy.default) and must show no defect (but
in the To and From headers of the scripts whose owner address is deliberately
none).
PHP's traps of real hosts are posted too: mail() disabled, a Latin-1
default charset, a proxy's address list as REMOTE_ADDR, a start-up warning
before the thank-you redirect.

Exit status: 0 when everything matched, 1 when anything differed or broke a
rule, 77 when a part is missing (mailvane-gen, Debian's PHP, Node, the npm
packages) or the version can't be loaded here; the reason is printed.
"""

import argparse
import base64
import difflib
import email
import email.policy
import hashlib
import http.client
import ipaddress
import itertools
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
from mailvane_testing.common import SKIP_EXIT, CaseFailed, EndProcess, Skipped
from mailvane_testing.form_posts import (NON_ASCII, ODD_SENDER, OWNER, SENDER, THANKS,
                                         TRICKY_NAME, VISITOR)
from mailvane_testing.robot_site import Multipart
from mailvane_testing.site import PHP, StartPhpServer

RUNNER = os.path.join(HERE, "php-wasm-runner.mjs")
# Versions whose packages (the 3.0 line, the last to have them) can't hand a
# mail to sendmail: their popen() has no write mode, which mail() needs, so
# mail() fails with "Could not execute mail delivery program". Only the
# requests that never reach mail() run on them.
NO_MAIL_PROGRAM = {"7.2": "the 3.0 line of @php-wasm has no popen() for writing",
                   "7.3": "the 3.0 line of @php-wasm has no popen() for writing"}
NODE = shutil.which("node") or "/usr/bin/node"

# The same php.ini settings on both sides, so that only the version differs.
COMMON_INI = {
    "display_errors": "1",
    "display_startup_errors": "1",
    "error_reporting": "E_ALL",
    "html_errors": "0",
    "log_errors": "1",
    "ignore_repeated_errors": "0",
    "output_buffering": "0",
    "date.timezone": "UTC",
    "default_charset": "UTF-8",
    "max_input_vars": "1000",
    "post_max_size": "8M",
    "memory_limit": "128M",
    "variables_order": "GPCS",
    "mail.add_x_header": "0",
}

# Ini profiles: each gets its own servers (Debian) and runtimes (WebAssembly).
PROFILES = {
    "plain": {},
    # Free hosts often switch mail() off.
    "no-mail": {"disable_functions": "mail"},
    # A host whose pages default to Latin-1: its Content-Type header wins
    # over a page's <meta charset>.
    "latin-1": {"default_charset": "ISO-8859-1"},
}

# What PHP prints for a diagnostic when display_errors is on, and what it
# logs; other lines of the log are the script's own error_log() lines.
DIAGNOSTIC = re.compile(
    rb"(?:<b>)?(?:PHP )?(?:Warning|Notice|Deprecated|Fatal error|Parse error|"
    rb"Strict Standards|Recoverable fatal error)(?:</b>)?:|Uncaught ")
LOGGED_DIAGNOSTIC = re.compile(
    r"PHP (?:Warning|Notice|Deprecated|Fatal error|Parse error|Strict Standards|"
    r"Recoverable fatal error|Stack trace)|Uncaught |^Stack trace:|^#[0-9]+ |^  thrown in ")
# The warning PHP prints before the script runs when a post holds more
# fields than max_input_vars allows.
TOO_MANY_FIELDS = re.compile(r"Input variables exceeded [0-9]+")

FORM_TYPE = "application/x-www-form-urlencoded"

# --------------------------------------------------------------------------
# The scripts.

RECIPIENTS = [('Sales "EU"', "sales@example.com"),
              ("R&D <lab>", "lab@example.com"),
              ("Support $team \\ desk", "support$desk@example.com")]
# Names PHP's loose comparison takes for one another, each after the one it
# would be mistaken for; names with blanks a browser collapses.
NUMERIC_RECIPIENTS = [("Sales", "sales@example.com"), ("10", "ten@example.com"),
                      ("1e1", "e1@example.com"), ("0", "zero@example.com"),
                      ("00", "zeros@example.com")]
BLANK_RECIPIENTS = [("Sales", "sales@example.com"), ("  Dou  ble ", "double@example.com"),
                    ("\tTab \r\n bed\f", "tab@example.com")]
OPTIONS = ["sender", "utf8", "honeypot", "modern", "thank-you"]
# A field of every type of the owner's own form, and a consent box.
OWN_FIELD_ARGS = ["--field", "text", "order_no", "Order number", "--field", "email", "copy",
                  "Copy to", "--field", "tel", "phone", "Phone", "--field", "url", "site",
                  "Site", "--field", "number", "qty", "Quantity", "--field", "date", "day",
                  "Day", "--field", "textarea", "notes", "Notes", "--field", "select", "topic",
                  "Topic", "--option", "topic", "Order", "--option", "topic", "Return",
                  "--field", "radio", "way", "Way", "--option", "way", "Post", "--field",
                  "checkbox", "news", "News"]
CONSENT_ARGS = ["--consent", "I agree", "--consent-link", "https://example.com/privacy"]
OWN_FIELDS_VALID = [("order_no", "A-1"), ("copy", "c@example.org"), ("phone", "+1 555 0100"),
                    ("site", "https://example.org/"), ("qty", "2.5"), ("day", "2024-02-29"),
                    ("notes", "one\r\ntwo"), ("topic", "Return"), ("way", "Post"),
                    ("news", "yes"), ("mailvane-consent", "yes")]
# A thank-you address with a character the fallback page must escape.
THANKS_WITH_QUERY = "/thanks.html?from=form&lang=en"
# What proxy set-ups hand over as REMOTE_ADDR.
PROXY_LIST = "203.0.113.9, 198.51.100.7"
WORLD_TEXT = "Zo\u00eb \u4e2d\u6587 \u20ac"


class Script:
    def __init__(self, name, args, mode="single", options=(), required=("name", "email",
                                                                        "subject", "message"),
                 thanks=THANKS, full=False, invalid_owner=False):
        self.name = name
        # Every post, or the core ones (see CommonPosts).
        self.full = full
        # The owner's address is no address, so no mail to it can parse.
        self.invalid_owner = invalid_owner
        self.args = args
        self.mode = mode
        self.options = set(options)
        self.required = set(required)
        self.thanks = thanks
        self.uri = "/" + urllib.parse.quote(name)


def OptionArgs(options):
    args = []
    for option in options:
        if option == "sender":
            args += ["--sender", SENDER]
        elif option == "thank-you":
            args += ["--thank-you", THANKS]
        else:
            args.append("--" + option)
    return args


def RecipientArgs(recipients):
    args = ["--choice"]
    for name, address in recipients:
        args += ["--recipient", name, address]
    return args


def Scripts():
    scripts = []
    for mode in ("single", "choice"):
        for count in range(len(OPTIONS) + 1):
            for options in itertools.combinations(OPTIONS, count):
                name = "-".join((mode,) + options) + ".php"
                base = ["--to", OWNER] if mode == "single" else RecipientArgs(RECIPIENTS)
                # Every post to no option, each option alone and all of them;
                # the core posts to the combinations between.
                full = count <= 1 or count == len(OPTIONS)
                scripts.append(Script(name, base + OptionArgs(options), mode, options,
                                      full=full))
    scripts += [
        Script("numeric.php", RecipientArgs(NUMERIC_RECIPIENTS), "choice", full=True),
        Script("blanks.php", RecipientArgs(BLANK_RECIPIENTS), "choice", full=True),
        # The build refuses an owner address that is none (quotes, markup);
        # these are addresses that still need escaping in the script and
        # on the page.
        Script("owner.php", ["--to", "o'wner$box{x}@example.com",
                             "--prefix", '[web "$form" \\n]']),
        Script("markup.php", ["--to", "m&a{rk}up@example.com"]),
        Script("address-message.php", ["--to", OWNER, "--require", "email,message"],
               required=("email", "message")),
        Script("message-required.php", ["--to", OWNER, "--require", "message"],
               required=("message",)),
        Script("sender-name-optional.php", ["--to", OWNER, "--sender", SENDER, "--utf8",
                                            "--require", "email,subject,message"],
               options=("sender", "utf8"), required=("email", "subject", "message")),
        Script("odd-sender.php", ["--to", OWNER, "--sender", ODD_SENDER], options=("sender",)),
        Script("a#b.php", ["--to", OWNER]),
        Script("q?x.php", ["--to", OWNER, "--utf8"], options=("utf8",)),
        Script("my form.php", ["--to", OWNER, "--thank-you", THANKS], options=("thank-you",)),
        Script("thanks-query.php", ["--to", OWNER, "--utf8", "--thank-you", THANKS_WITH_QUERY],
               options=("utf8", "thank-you"), thanks=THANKS_WITH_QUERY),
        # The owner's own form: none of its fields required, so the common
        # posts keep their outcome; its own posts check every type.
        Script("own-fields.php", ["--to", OWNER, "--modern", "--utf8"] + OWN_FIELD_ARGS,
               options=("modern", "utf8", "own-fields"), full=True),
        Script("own-consent.php", ["--to", OWNER, "--modern"] + OWN_FIELD_ARGS + CONSENT_ARGS,
               options=("modern", "own-fields", "consent")),
        Script("attachments.php", ["--to", OWNER, "--modern", "--attachments", "2",
                                   "--attachment-kb", "1"], options=("modern",)),
    ]
    return scripts


# --------------------------------------------------------------------------
# The posts. Each is a list of (key, value) pairs as a browser would encode
# them (values may be bytes), or a raw body.

NUL = "\0"
BAD_UTF8 = [("name", b"Bad \xff\xfe byte"), ("email", "bad@example.org"),
            ("subject", b"Caf\xe9"), ("message", b"x \xc3 y")]
INJECTIONS = [("Eve\r\nBcc: victim@example.org", "eve@example.net"),
              ("Eve", "eve@example.net\r\nBcc: victim@example.org"),
              ("Eve\nBcc: victim@example.org\n", "eve@example.net\nCc: victim@example.org"),
              ("Eve\rBcc: victim@example.org", "eve@example.net\r\n\r\nInjected body"),
              ("Eve\u2028Bcc: victim@example.org\u0085x", "eve@example.net")]


def Fields(base=VISITOR, **changes):
    fields = dict(base)
    fields.update(changes)
    return list(fields.items())


# The posts every script gets; a script marked full gets all of them.
CORE_POSTS = {"visitor", "non-ascii", "tricky name", "invalid utf-8", "nul bytes",
              "message line over 998 octets", "header injection 1", "header injection 2",
              "arrays in fields", "all empty", "get with the fields in the query",
              "spam trap filled", "sendmail exits 1", "sendmail killed by SIGHUP",
              "unsigned check field"}
CORE_PICKS = 2  # tampered choices besides the offered ones


class Post:
    """One request: fields (or a body), the ini profile, the visitor's
    address, how the sendmail stand-in ends, and what the post must lead to:
    "sent", "error" (a required field empty), "failed" (sendmail refused),
    "unsent" (no mail() on the host) or "trapped" (spam trap filled).
    `startup_warning` is a post that makes PHP warn before the script runs."""

    def __init__(self, label, fields=None, method="POST", sendmail=None, expect="sent",
                 empty=(), body=None, profile="plain", remote_addr="127.0.0.1",
                 startup_warning=False, content_type=FORM_TYPE):
        self.label = label
        self.fields = fields if fields is not None else []
        self.method = method
        self.sendmail = sendmail or {"mode": "capture"}
        self.expect = expect
        self.empty = set(empty)
        self.body = body
        self.profile = profile
        self.remote_addr = remote_addr
        self.startup_warning = startup_warning
        self.content_type = content_type


def CommonPosts():
    posts = [
        Post("visitor", Fields()),
        Post("non-ascii", Fields(NON_ASCII)),
        Post("tricky name", Fields(name=TRICKY_NAME)),
        Post("invalid utf-8", BAD_UTF8),
        Post("latin-1 and utf-8 bytes", Fields(subject="na\u00efve".encode(),
                                               message=b"caf\xe9")),
        Post("markup", [("name", "Mallory"), ("email", "<i>m@example.net</i>"),
                        ("subject", "<b>\"hi\"</b> & 'bye'"),
                        ("message", "<script>alert(\"x\")</script> it's")]),
        Post("nul bytes", [("name", "Al" + NUL + "ice" + NUL),
                           ("email", NUL + "alice@exam" + NUL + "ple.net"),
                           ("subject", "Hello" + NUL + " there"),
                           ("message", "First" + NUL + NUL + " line")]),
        Post("zeros", [("name", "0"), ("email", "0"), ("subject", "0"), ("message", "0")]),
        Post("message line over 998 octets",
             Fields(NON_ASCII, message="Stra\u00dfe " * 300 + "\r\nend")),
        Post("10 kB subject", Fields(NON_ASCII, subject="Gr\u00fc\u00dfe\u65e5\u672c\U0001f642x"
                                     * 700)),
        Post("long name", Fields(NON_ASCII, name=("Zo\u00eb \u5c71\u7530 " * 300).strip(),
                                 subject="\u00e9" * 5120)),
        Post("lone CR and LF", Fields(message="one\rtwo\nthree\r\n\r\nfour")),
        Post("arrays in fields", [("name[]", "N"), ("email", "a@example.net"),
                                  ("subject[a]", "S"), ("subject[b]", "T"),
                                  ("message[x][]", "m")], empty=("name", "subject", "message")),
        Post("email as array", [("name", "Al"), ("email[]", "x"), ("subject", "s"),
                                ("message", "m")], empty=("email",)),
        Post("all empty", [("name", ""), ("email", ""), ("subject", ""), ("message", "")],
             empty=("name", "email", "subject", "message")),
        Post("name and message empty", Fields(name="", message=""), empty=("name", "message")),
        Post("nothing posted", [], empty=("name", "email", "subject", "message")),
        Post("get with the fields in the query", Fields(), method="GET",
             empty=("name", "email", "subject", "message")),
        Post("spam trap filled", Fields() + [("website", "http://spam.example")],
             expect="trapped"),
        Post("spam trap as array", Fields() + [("website[]", "x")], expect="trapped"),
        Post("spam trap empty", Fields() + [("website", "")]),
        Post("sendmail exits 1", Fields(), sendmail={"mode": "exit", "code": 1},
             expect="failed"),
        Post("sendmail killed by SIGHUP", Fields(NON_ASCII),
             sendmail={"mode": "signal", "signal": 1}, expect="failed"),
        Post("invalid reply address", Fields(email="ada@example.org, eve@example.net")),
        # A check field no key signed (the time is now, so the signature
        # is computed and compared): answered as any visitor's post.
        Post("unsigned check field",
             Fields() + [("mailvane-check", f"{int(time.time())}." + "0" * 64)]),
        Post("check field as array", Fields() + [("mailvane-check[]", "1.2")]),
    ]
    for n, (name, address) in enumerate(INJECTIONS):
        posts.append(Post(f"header injection {n + 1}", Fields(name=name, email=address)))
    return posts


def ChoicePosts(recipients, full):
    posts = []
    for name, _ in recipients:
        offered = " ".join(name.split())
        posts.append(Post(f"pick {offered!r}", Fields() + [("sendto", offered)]))
    tampered = ["R&D <lab>" + NUL, "nobody", "", "lab@example.com", 'Sales \\"EU\\"',
                "R&amp;D &lt;lab&gt;", "10.0", "1E1", " 10", "  Dou  ble "]
    for pick in tampered if full else tampered[:CORE_PICKS]:
        posts.append(Post(f"tampered pick {pick!r}", Fields() + [("sendto", pick)]))
    if full:
        posts.append(Post("pick as array", Fields() + [("sendto[]", "R&D <lab>")]))
    return posts


def FilePosts():
    """Posts with files, as the form with --attachments 2 and 1 kB sends
    them: the visitor's fields and each (file name, content)."""
    def Files(label, files, expect="sent"):
        # One boundary for every run, so that the batch is the same.
        body, kind = Multipart(VISITOR, files, boundary="matrix-boundary-7d1f")
        return Post(label, body=body, expect=expect, content_type=kind)
    pdf = b"%PDF-1.4\n" + bytes(range(256)) * 3
    return [
        Files("two files", [("Scan K\u00f6ln.pdf", pdf), ("notes.txt", "Gr\u00fc\u00dfe".encode())]),
        Files("a program named .pdf", [("setup.pdf", b"MZ\x90\x00" + pdf)], expect="refused"),
        Files("one byte over the size", [("big.pdf", pdf + b"x" * (1025 - len(pdf)))],
              expect="refused"),
        Files("one file too many", [("a.pdf", pdf), ("b.pdf", pdf), ("c.pdf", pdf)],
              expect="refused"),
    ]


def HostTrapPosts(script):
    """The traps of real hosts, for each script."""
    posts = [
        Post("mail() disabled by the host", Fields(), profile="no-mail", expect="unsent"),
        Post("Latin-1 host, text from everywhere",
             Fields(name=WORLD_TEXT, subject=WORLD_TEXT, message=WORLD_TEXT), profile="latin-1"),
        Post("proxy list as REMOTE_ADDR", Fields(), remote_addr=PROXY_LIST),
        Post("IPv6 loopback as REMOTE_ADDR", Fields(), remote_addr="::1"),
    ]
    if "thank-you" in script.options:
        filler = [(f"x{n}", "1") for n in range(1000)]
        posts.append(Post("more fields than max_input_vars", Fields() + filler,
                          startup_warning=True))
    return posts


def OwnFieldPosts(script):
    """Values of every type the owner's fields take and refuse, and the
    consent box left empty."""
    if "own-fields" not in script.options:
        return []
    posts = [Post("own fields filled", Fields() + OWN_FIELDS_VALID),
             # Read as empty, and none of them is required.
             Post("own fields as arrays", Fields() + [("topic[]", "Return"), ("qty[]", "1"),
                                                      ("mailvane-consent", "yes")])]
    for key, wrong in (("order_no", "a\nb"), ("copy", "c@localhost"), ("phone", "ring me"),
                       ("site", "javascript:alert(1)"), ("qty", "1,5"), ("day", "2023-02-29"),
                       ("notes", "n" * 10001), ("topic", "return"), ("way", "Post "),
                       ("news", "on"), ("mailvane-consent", "")):
        refused = key != "mailvane-consent" or "consent" in script.options
        posts.append(Post(f"own field {key} refused", Fields() + [
            (k, wrong if k == key else v) for k, v in OWN_FIELDS_VALID],
            expect="refused" if refused else "sent"))
    return posts


def Expectation(post, script):
    if post.expect == "refused":
        return "error"
    if "consent" in script.options and ("mailvane-consent", "yes") not in post.fields:
        return "error"
    if post.expect == "trapped" and "honeypot" not in script.options:
        return "sent"
    if post.expect in ("sent", "trapped", "failed", "unsent"):
        if post.method != "POST" or post.empty & script.required:
            return "error"
        return post.expect
    return "error" if post.empty & script.required else "sent"


# --------------------------------------------------------------------------
# The batch.

class Request:
    def __init__(self, number, script, post):
        self.id = f"{number}"
        self.script = script
        self.post = post
        self.profile = post.profile
        self.remote_addr = post.remote_addr
        self.expect = Expectation(post, script)
        if post.body is not None:
            encoded = post.body
        else:
            encoded = urllib.parse.urlencode(post.fields).encode("ascii")
        self.uri = script.uri
        self.headers = {}
        if post.method == "POST":
            self.body = encoded
            self.headers["content-type"] = post.content_type
        else:
            self.body = b""
            if encoded:
                self.uri += "?" + encoded.decode("ascii")

    def Describe(self):
        return f"#{self.id} {self.script.name} <- {self.post.label}"

    def Json(self):
        return {"id": self.id, "profile": self.profile, "script": self.script.name,
                "uri": self.uri, "method": self.post.method, "headers": self.headers,
                "body_b64": base64.b64encode(self.body).decode("ascii"),
                "remote_addr": self.remote_addr, "sendmail": self.post.sendmail}


def Requests(scripts, docroot):
    """Every post to every script. A script whose bytes equal an earlier
    one's (an option that changes only the form, such as --modern) gets the
    first post only, which shows that its name leads to it."""
    requests = []
    common = CommonPosts()
    recipients = {"numeric.php": NUMERIC_RECIPIENTS, "blanks.php": BLANK_RECIPIENTS}
    seen = set()
    for script in scripts:
        with open(os.path.join(docroot, script.name), "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        posts = [p for p in common if script.full or p.label in CORE_POSTS]
        if script.mode == "choice":
            posts += ChoicePosts(recipients.get(script.name, RECIPIENTS), script.full)
        if digest in seen:
            posts = posts[:1]
        else:
            posts += HostTrapPosts(script) + OwnFieldPosts(script)
        if script.name == "attachments.php":
            posts += FilePosts()
        seen.add(digest)
        for post in posts:
            requests.append(Request(len(requests) + 1, script, post))
    return requests


# --------------------------------------------------------------------------
# Answers: what a request gave on one side.

class Answer:
    def __init__(self, status, headers, body, mails, log):
        self.status = status
        self.headers = headers  # lower-case name -> list of values
        self.body = body
        self.mails = mails  # [(argv without the program, raw bytes)]
        self.log = log

    def Header(self, name):
        values = self.headers.get(name.lower(), [])
        return values[-1] if values else None

    def Json(self):
        return {"status": self.status, "headers": self.headers,
                "body_b64": base64.b64encode(self.body).decode("ascii"),
                "mails": [{"argv": argv, "data_b64": base64.b64encode(raw).decode("ascii")}
                          for argv, raw in self.mails],
                "log": self.log}

    @staticmethod
    def FromJson(item):
        return Answer(item["status"], item["headers"], base64.b64decode(item["body_b64"]),
                      [(m["argv"], base64.b64decode(m["data_b64"])) for m in item["mails"]],
                      item["log"])


SINK = """#!/bin/sh
# Stands in for sendmail: keeps its arguments and the message in the folder
# the control file names, then ends the way it says: capture, exit N or
# signal N.
{{ read -r mode; read -r folder; }} < {control}
printf '%s\\0' "$@" > "$folder/$$.args"
cat > "$folder/$$.eml"
case "$mode" in
    exit\\ *) exit "${{mode#exit }}" ;;
    signal\\ *) kill -s "${{mode#signal }}" $$ ;;
esac
exit 0
"""

# Lets a request name the visitor's address: PHP's server always gives
# 127.0.0.1.
PREPEND = """<?php
if (isset($_SERVER['HTTP_X_MATRIX_REMOTE_ADDR'])) {
    $_SERVER['REMOTE_ADDR'] = $_SERVER['HTTP_X_MATRIX_REMOTE_ADDR'];
}
"""

PROBE = """<?php
echo gethostbyaddr($_SERVER['REMOTE_ADDR']);
"""


class DebianServer:
    """PHP's built-in web server on loopback for one profile."""

    def __init__(self, root, docroot, ini):
        self.root = root
        self.docroot = docroot
        self.spool = os.path.join(root, "spool")
        self.control = os.path.join(root, "sendmail-mode")
        self.error_log = os.path.join(root, "php-errors.log")
        os.makedirs(self.spool)
        self.sink = os.path.join(root, "sendmail-stand-in.sh")
        with open(self.sink, "w") as f:
            f.write(SINK.format(spool=shlex.quote(self.spool),
                                control=shlex.quote(self.control)))
        os.chmod(self.sink, 0o755)
        self.prepend = os.path.join(root, "prepend.php")
        with open(self.prepend, "w") as f:
            f.write(PREPEND)
        settings = dict(COMMON_INI)
        settings.update(ini)
        settings.update({"sendmail_path": shlex.quote(self.sink) + " -t -i",
                         "error_log": self.error_log,
                         "auto_prepend_file": self.prepend})
        self.settings = settings
        self.proc = None
        self.port = None
        self.log_offset = 0

    def Start(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("PHPRC", "PHP_INI_SCAN_DIR", "PHP_CLI_SERVER_WORKERS")}
        self.proc, self.port, log = StartPhpServer(
            os.path.join(self.root, "php-server.log"),
            lambda port: [PHP, "-S", f"127.0.0.1:{port}", "-t", self.docroot]
            + [a for k, v in self.settings.items() for a in ("-d", f"{k}={v}")], env=env)
        log.close()

    def Stop(self):
        EndProcess(self.proc, "php -S")
        self.proc = None

    def Send(self, request):
        mode = request.post.sendmail
        folder = os.path.join(self.spool, request.id.replace(" ", "-"))
        os.makedirs(folder)
        with open(self.control, "w") as f:
            if mode["mode"] == "exit":
                f.write(f"exit {mode.get('code', 1)}\n")
            elif mode["mode"] == "signal":
                f.write(f"signal {mode.get('signal', 1)}\n")
            else:
                f.write("capture\n")
            f.write(folder + "\n")
        headers = dict(request.headers)
        if request.remote_addr != "127.0.0.1":
            headers["X-Matrix-Remote-Addr"] = request.remote_addr
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        try:
            conn.request(request.post.method, request.uri,
                         request.body if request.post.method == "POST" else None, headers)
            r = conn.getresponse()
            received = {}
            for k, v in r.getheaders():
                received.setdefault(k.lower(), []).append(v)
            status, body = r.status, r.read()
        finally:
            conn.close()
        return Answer(status, received, body, self.TakeMails(folder), self.TakeLog())

    @staticmethod
    def TakeMails(folder):
        mails = []
        for name in sorted(n for n in os.listdir(folder) if n.endswith(".eml")):
            with open(os.path.join(folder, name[:-4] + ".args"), "rb") as f:
                argv = [a.decode("latin-1") for a in f.read().split(b"\0")[:-1]]
            with open(os.path.join(folder, name), "rb") as f:
                mails.append((argv, f.read()))
        return mails

    def TakeLog(self):
        if not os.path.exists(self.error_log):
            return ""
        with open(self.error_log, "rb") as f:
            f.seek(self.log_offset)
            text = f.read()
        self.log_offset += len(text)
        return text.decode("utf-8", "replace")


def RunDebian(scratch, docroot, requests, probes, servers_per_profile=3):
    """Debian's answers, from a few servers per profile that take the
    requests in turn; each server has its own sendmail stand-in."""
    answers = {}
    lookups = {}
    servers = {}
    try:
        for profile in sorted({r.profile for r in requests}):
            servers[profile] = []
            for n in range(servers_per_profile):
                server = DebianServer(os.path.join(scratch, f"debian-{profile}-{n}"), docroot,
                                      PROFILES[profile])
                server.Start()
                servers[profile].append(server)
        for probe in probes:
            answer = servers[probe.profile][0].Send(probe)
            lookups[probe.remote_addr] = answer.body.decode("latin-1")

        def Work(server, queue):
            for request in queue:
                answers[request.id] = server.Send(request)

        threads = []
        for profile, group in servers.items():
            mine = [r for r in requests if r.profile == profile]
            for n, server in enumerate(group):
                threads.append(threading.Thread(target=Work,
                                                args=(server, mine[n::len(group)])))
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    finally:
        for group in servers.values():
            for server in group:
                server.Stop()
    missing = [r.Describe() for r in requests if r.id not in answers]
    if missing:
        raise CaseFailed(f"Debian's server gave no answer to {len(missing)} request(s), "
                         f"e.g. {missing[0]}")
    return answers, lookups


def RunWasm(version, scratch, docroot, requests, probes, instances):
    if not os.access(NODE, os.X_OK):
        raise Skipped(f"Node is not installed ({NODE}; Debian package nodejs)")
    profiles = {name: {"ini": dict(COMMON_INI, **ini)} for name, ini in PROFILES.items()}
    batch = {"docroot": docroot, "profiles": profiles,
             "requests": [r.Json() for r in probes + requests]}
    batch_path = os.path.join(scratch, "batch.json")
    out_path = os.path.join(scratch, "results.json")
    with open(batch_path, "w") as f:
        json.dump(batch, f)
    cmd = [NODE, RUNNER, "--php", version, "--batch", batch_path, "--out", out_path,
           "--instances", str(instances)]
    run = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, timeout=900)
    try:
        with open(out_path, encoding="utf-8") as f:
            result = json.load(f)
    except (OSError, ValueError):
        raise CaseFailed(f"the runner exited {run.returncode} without results:\n"
                         + run.stderr.decode(errors="replace"))
    if not result.get("loaded"):
        raise Skipped(f"PHP {version} (WebAssembly) can't run here: {result.get('reason')}")
    if run.returncode != 0:
        raise CaseFailed(f"the runner exited {run.returncode}: "
                         + run.stderr.decode(errors="replace"))
    print(f"PHP {result['php_version']} (@php-wasm/node {result['package_version']}, "
          f"Node {result['node_version']}): {len(requests)} requests in "
          f"{result['seconds']:.1f} s")
    answers = {}
    lookups = {}
    for item in result["results"]:
        failure = item.get("failure")
        log = item.get("log", "") + item.get("stderr", "")
        if failure:
            log += f"\n(runner: {failure})"
        answer = Answer(item.get("status", 0), item.get("headers", {}),
                        base64.b64decode(item.get("body_b64", "")),
                        [(m["argv"][1:], base64.b64decode(m["data_b64"]))
                         for m in item.get("mails", [])], log.strip())
        if item["id"].startswith("probe"):
            lookups[item["id"][len("probe "):]] = answer.body.decode("latin-1")
        else:
            answers[item["id"]] = answer
    return answers, lookups


# --------------------------------------------------------------------------
# Comparing.

def NormaliseMail(raw, lookups):
    """The mail with mail()'s own line endings as CR LF and the values that
    change between sends replaced by placeholders."""
    lines = raw.split(b"\n")
    head = []
    at = 0
    while at < len(lines) and lines[at].rstrip(b"\r") != b"":
        head.append(lines[at].rstrip(b"\r"))
        at += 1
    body = b"\n".join(lines[at + 1:])
    if body.endswith(b"\r\n"):
        body = body[:-2]
    elif body.endswith(b"\n"):
        body = body[:-1]
    head = [re.sub(rb"^(Date:) .*", rb"\1 <date>", h, flags=re.I) for h in head]
    head = [re.sub(rb"^(Message-ID: <)[0-9a-fA-F]+@", rb"\1<hex>@", h, flags=re.I)
            for h in head]
    # The boundary between the parts of a mail with files is random.
    head = [re.sub(rb"=_mailvane_[0-9a-f]{32}", b"=_mailvane_<hex>", h) for h in head]
    body = re.sub(rb"=_mailvane_[0-9a-f]{32}", b"=_mailvane_<hex>", body)
    body = re.sub(rb"Time: [0-9]+:[0-9]{2}:[0-9]{2} on [0-9]+/[0-9]{2}/[0-9]{2}",
                  b"Time: <time>", body)
    body = re.sub(rb"(Consent given:) [A-Z][a-z]{2}, [0-9]+ [A-Z][a-z]{2} [0-9]{4} "
                  rb"[0-9:]{8} [-+][0-9]{4}", rb"\1 <date>", body)
    for address, name in lookups.items():
        body = body.replace(f"Host: {address}.{name}".encode(),
                            f"Host: {address}.<reverse lookup>".encode())
    return b"\r\n".join(head) + b"\r\n\r\n" + body + b"\r\n"


def PageLines(page, pattern):
    lines = []
    for m in pattern.finditer(page):
        start = page.rfind(b"\n", 0, m.start()) + 1
        end = page.find(b"\n", m.end())
        lines.append(page[start:end if end >= 0 else None].decode("utf-8", "replace").strip())
    return lines


def Diagnostics(answer, allowed=None):
    """PHP's warnings, notices, deprecations and errors, on the page and in
    the log, but for those `allowed` matches."""
    found = ["page: " + line for line in PageLines(answer.body, DIAGNOSTIC)]
    found += ["log: " + line for line in answer.log.splitlines()
              if LOGGED_DIAGNOSTIC.search(line)]
    return [d for d in found if not (allowed and allowed.search(d))]


def OwnLogLines(answer):
    """The lines the script wrote with error_log()."""
    return [line for line in answer.log.splitlines()
            if line.strip() and not LOGGED_DIAGNOSTIC.search(line)]


def Escaped(url):
    return url.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;").replace(
        ">", "&gt;")


def Problems(request, answer, side):
    """What breaks a rule on one side, whatever the other side gave."""
    post = request.post
    allowed = TOO_MANY_FIELDS if post.startup_warning else None
    problems = [f"{side}: {d}" for d in Diagnostics(answer, allowed)]
    page = answer.body
    script = request.script
    own = OwnLogLines(answer)
    wanted = 1 if request.expect in ("failed", "unsent") else 0
    if len(own) != wanted:
        problems.append(f"{side}: {len(own)} line(s) of the script in the log, expected "
                        f"{wanted}: {own!r}")
    if "utf8" in script.options and answer.status == 200:
        kind = (answer.Header("Content-Type") or "").replace(" ", "").lower()
        if kind != "text/html;charset=utf-8":
            problems.append(f"{side}: a UTF-8 page sent as {answer.Header('Content-Type')!r}")
    if request.remote_addr == PROXY_LIST and answer.mails:
        host = f"Host: {PROXY_LIST}.{PROXY_LIST}".encode()
        if host not in answer.mails[0][1]:
            problems.append(f"{side}: the mail lacks {host!r}")
    if request.expect == "error":
        if answer.status != 200 or b"<title>Contact email error</title>" not in page:
            problems.append(f"{side}: not the error page (status {answer.status})")
        if answer.mails:
            problems.append(f"{side}: {len(answer.mails)} mail(s) sent for an error page")
    elif request.expect == "trapped":
        if answer.mails:
            problems.append(f"{side}: a mail sent although the spam trap was filled")
    elif request.expect == "unsent":
        if answer.mails:
            problems.append(f"{side}: {len(answer.mails)} mail(s) sent without mail()")
        if answer.status != 200 or b"Email message wasn't sent" not in page:
            problems.append(f"{side}: a host without mail() does not give \"wasn't sent\" "
                            f"(status {answer.status})")
    else:
        count = len(answer.mails)
        if count != 1:
            problems.append(f"{side}: {count} mails handed to sendmail, expected 1")
        if request.expect == "failed":
            if answer.status != 200 or b"Email message wasn't sent" not in page:
                problems.append(f"{side}: a refused mail is not reported as unsent "
                                f"(status {answer.status})")
        elif "thank-you" in script.options and post.startup_warning:
            url = Escaped(script.thanks).encode()
            for part in (b'<meta http-equiv="refresh" content="0; url=' + url + b'">',
                         b'href="' + url + b'"'):
                if answer.status != 200 or part not in page:
                    problems.append(f"{side}: after a start-up warning the page lacks {part!r} "
                                    f"(status {answer.status})")
        elif "thank-you" in script.options:
            if answer.status != 303 or answer.Header("Location") != script.thanks:
                problems.append(f"{side}: no redirect to the thank-you page "
                                f"(status {answer.status})")
        elif answer.status != 200 or b"Email was sucesfully sent to: " not in page:
            problems.append(f"{side}: not the confirmation page (status {answer.status})")
    for argv, raw in answer.mails:
        problems += [f"{side}: the mail breaks a rule: {p}"
                     for p in MailFaults(raw, request.script.invalid_owner)]
    return problems


def MailFaults(raw, invalid_owner):
    """What a strict reader finds wrong with a mail: header lines over 998
    octets, defects of the message or of a header. An owner address that is
    no address can't be right where it stands: in To, and in From, which
    holds it when no sender is set. Those two headers are left out."""
    head = raw.replace(b"\r\n", b"\n").split(b"\n\n", 1)[0]
    faults = [f"a header line is {len(line)} octets long: {line[:60]!r}..."
              for line in head.split(b"\n") if len(line) > 998]
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    if msg.defects:
        faults.append(f"defects of the mail: {list(msg.defects)}")
    for name, value in msg.items():
        if invalid_owner and name.lower() in ("to", "from"):
            continue
        defects = list(getattr(value, "defects", []))
        if defects:
            faults.append(f"defects of its {name} header: {defects}")
    return faults


def Differences(request, reference, tested, lookups_ref, lookups_tested):
    diffs = []
    if reference.status != tested.status:
        diffs.append(f"status {reference.status} on Debian, {tested.status} here")
    for name in ("Location", "Content-Type"):
        if reference.Header(name) != tested.Header(name):
            diffs.append(f"{name}: {reference.Header(name)!r} on Debian, "
                         f"{tested.Header(name)!r} here")
    ref_page, page = reference.body, tested.body
    if request.post.startup_warning:
        # Its wording changed between versions ("Unknown:", "PHP Request
        # Startup:"): the page is compared without it.
        ref_page, page = (re.sub(rb"\n?[^\n]*Input variables exceeded [^\n]*\n", b"", p)
                          for p in (ref_page, page))
    if ref_page != page:
        diffs.append("the page differs:\n" + TextDiff(ref_page, page))
    if len(reference.mails) != len(tested.mails):
        diffs.append(f"{len(reference.mails)} mail(s) on Debian, {len(tested.mails)} here")
    for (ref_argv, ref_raw), (argv, raw) in zip(reference.mails, tested.mails):
        if ref_argv != argv:
            diffs.append(f"sendmail's arguments: {ref_argv!r} on Debian, {argv!r} here")
        a = NormaliseMail(ref_raw, lookups_ref)
        b = NormaliseMail(raw, lookups_tested)
        if a != b:
            diffs.append("the mail differs:\n" + TextDiff(a, b))
    return diffs


def TextDiff(a, b, limit=40):
    lines = list(difflib.unified_diff(
        a.decode("utf-8", "backslashreplace").splitlines(keepends=True),
        b.decode("utf-8", "backslashreplace").splitlines(keepends=True),
        "Debian", "here", n=1))
    shown = "".join(repr(line)[1:-1] + "\n" for line in lines[:limit])
    if len(lines) > limit:
        shown += f"... {len(lines) - limit} more diff lines\n"
    return shown


# --------------------------------------------------------------------------

def Generate(gen, docroot, scripts):
    for script in scripts:
        cmd = [gen, "--script", os.path.join(docroot, script.name)] + script.args
        run = subprocess.run(cmd, capture_output=True, timeout=30)
        if run.returncode != 0:
            raise CaseFailed(f"{cmd} exited {run.returncode}: {run.stderr!r}")
    with open(os.path.join(docroot, "thanks.html"), "w") as f:
        f.write("<p>Thank you</p>\n")
    with open(os.path.join(docroot, "probe.php"), "w") as f:
        f.write(PROBE)


def ProbeRequests(requests):
    """Requests that ask each side what the visitor addresses resolve to."""
    probe_script = Script("probe.php", [])
    probes = []
    for address in sorted({r.remote_addr for r in requests}):
        try:
            ipaddress.ip_address(address)
        except ValueError:
            continue
        probe = Request(0, probe_script, Post("reverse lookup", method="GET",
                                              remote_addr=address))
        probe.id = "probe " + address
        probes.append(probe)
    return probes


def BatchKey(requests, probes, docroot):
    """What a stored reference must have been made from: the requests, the
    scripts' bytes, the settings and Debian's PHP itself."""
    key = hashlib.sha256()
    key.update(json.dumps([r.Json() for r in probes + requests], sort_keys=True).encode())
    key.update(json.dumps([COMMON_INI, PROFILES], sort_keys=True).encode())
    for name in sorted(os.listdir(docroot)):
        with open(os.path.join(docroot, name), "rb") as f:
            key.update(name.encode() + b"\0" + f.read())
    with open(os.path.realpath(shutil.which(PHP) or PHP), "rb") as f:
        key.update(hashlib.sha256(f.read()).digest())
    return key.hexdigest()


def LoadReference(path, key):
    try:
        with open(path, encoding="utf-8") as f:
            stored = json.load(f)
    except (OSError, ValueError):
        return None
    if stored.get("key") != key:
        return None
    return ({i: Answer.FromJson(a) for i, a in stored["answers"].items()}, stored["lookups"])


def SaveReference(path, key, answers, lookups):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    partial = f"{path}.{os.getpid()}.partial"
    with open(partial, "w", encoding="utf-8") as f:
        json.dump({"key": key, "lookups": lookups,
                   "answers": {i: a.Json() for i, a in answers.items()}}, f)
    os.replace(partial, path)


def Report(failing, total, what, show):
    # The same fault usually shows on many requests: count them by their
    # first line, then show a few in full.
    kinds = {}
    for request, problems in failing:
        for p in problems:
            kind = re.sub(r"^(\S+: log: )\[[^\]]*\] ", r"\1", p.split("\n")[0])
            kind = re.sub(r" in \S+ on line [0-9]+", " in SCRIPT on line N", kind)
            kind = re.sub(r" in /\S+:[0-9]+", " in SCRIPT:N", kind)
            kinds.setdefault(kind, []).append(request)
    for kind, hit in sorted(kinds.items(), key=lambda item: -len(item[1])):
        print(f"FAIL  {len(hit)} request(s): {kind}  (e.g. {hit[0].Describe()})")
    for request, problems in failing[:show]:
        print(f"---- {request.Describe()} (expected: {request.expect})")
        for p in problems:
            print("  " + p.replace("\n", "\n    "))
    print(f"{len(failing)} of {total} requests failed on {what}")


def SelfTest():
    """The comparison itself, on small fixtures: what it must accept and
    what it must catch."""
    lf = (b"To: a@example.com\nSubject: s\nFrom: x <f@example.com>\r\nDate: Mon, 1 Jan 2024\n"
          b"Message-ID: <00ff@example.com>\n\nbody\r\nHost: 127.0.0.1.localhost\r\n"
          b"Time: 9:05:01 on 1/01/24\n")
    crlf = (b"To: a@example.com\r\nSubject: s\r\nFrom: x <f@example.com>\r\n"
            b"Date: Tue, 2 Jan 2024\r\nMessage-ID: <abcd@example.com>\r\n\r\nbody\r\n"
            b"Host: 127.0.0.1.127.0.0.1\r\nTime: 11:15:59 on 2/01/24\r\n")
    lookups_lf = {"127.0.0.1": "localhost"}
    lookups_crlf = {"127.0.0.1": "127.0.0.1"}
    same = [
        ("mail()'s own line endings and the values of each send", lf, crlf),
    ]
    different = [
        ("a header value", lf, crlf.replace(b"Subject: s", b"Subject: t")),
        ("a header more", lf, crlf.replace(b"\r\n\r\n", b"\r\nBcc: b@example.com\r\n\r\n")),
        ("a body byte", lf, crlf.replace(b"body", b"bodY")),
        ("a line break in the body", lf, crlf.replace(b"body\r\n", b"body\n")),
        ("the domain of the Message-ID", lf, crlf.replace(b"@example.com>", b"@example.org>")),
        ("the address of the Host line", lf, crlf.replace(b"Host: 127.0.0.1.127.0.0.1",
                                                          b"Host: 10.0.0.1.127.0.0.1")),
    ]
    failures = []
    for label, a, b in same:
        if NormaliseMail(a, lookups_lf) != NormaliseMail(b, lookups_crlf):
            failures.append(f"taken as different: {label}")
    for label, a, b in different:
        if NormaliseMail(a, lookups_lf) == NormaliseMail(b, lookups_crlf):
            failures.append(f"not seen: {label}")
    pages = [
        (b"\nWarning: mail(): Sendmail killed by signal 1 in /x.php on line 3\n", True),
        (b"<br />\n<b>Deprecated</b>:  Function x() is deprecated in <b>/x.php</b>", True),
        (b"PHP Fatal error:  Uncaught Error: Call to undefined function mail()", True),
        (b"<b>Notice</b>:  Undefined index: name", True),
        (b"<p>The warning: none. Subject: Fatal errors</p>", False),
    ]
    for page, has in pages:
        if bool(Diagnostics(Answer(200, {}, page, [], ""))) != has:
            failures.append(f"diagnostic {'missed' if has else 'invented'} in {page!r}")
    if not Diagnostics(Answer(200, {}, b"ok", [], "[1-Jan-2024] PHP Warning:  x")):
        failures.append("a logged warning is missed")
    if OwnLogLines(Answer(200, {}, b"", [], "[1-Jan-2024] PHP Warning:  x\n[1-Jan-2024] mine")) \
            != ["[1-Jan-2024] mine"]:
        failures.append("the script's own log line is not told from PHP's")
    clean = (b"To: a@example.com\r\nSubject: =?UTF-8?B?w6k=?=\r\nFrom: \"Zo\" <f@example.com>"
             b"\r\n\r\nbody\r\n")
    mails = [
        ("a clean mail", clean, False, 0),
        ("raw 8-bit in From", clean.replace(b'"Zo"', "Zo\u00eb".encode()), False, 1),
        ("a header line over 998 octets", clean.replace(b"w6k=", b"w6k=" + b"x" * 999), False, 1),
        ("an owner address that is none, left out", clean.replace(b"a@example.com", b'a"b@'),
         True, 0),
        ("an owner address that is none", clean.replace(b"a@example.com", b'a"b@'), False, 1),
    ]
    for label, raw, invalid_owner, count in mails:
        if len(MailFaults(raw, invalid_owner)) != count:
            failures.append(f"strict reading of {label}: {MailFaults(raw, invalid_owner)}")
    for failure in failures:
        print(f"FAIL  {failure}")
    if not failures:
        print(f"PASS  {len(same) + len(different) + len(pages) + len(mails) + 2} comparisons "
              f"as expected")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--php", required=True,
                        help="the PHP version to test (e.g. 8.3), 'debian' to check and "
                             "store Debian's answers only, or 'self-test' for the checks of "
                             "the comparison itself")
    parser.add_argument("--gen", help="path of the built mailvane-gen")
    parser.add_argument("--scratch", help="folder for the sites")
    parser.add_argument("--reference",
                        help="file of Debian's answers: read when it was made from the same "
                             "batch, else made and written")
    parser.add_argument("--instances", type=int, default=6,
                        help="PHP runtimes per ini profile in the Node process")
    parser.add_argument("--show", type=int, default=12,
                        help="requests whose failures are shown in full")
    args = parser.parse_args()
    if args.php == "self-test":
        return SelfTest()
    if not args.scratch:
        parser.error("--scratch is required")
    scratch = os.path.abspath(args.scratch)
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    debian_only = args.php == "debian"
    try:
        if not args.gen or not os.access(args.gen, os.X_OK):
            raise Skipped(f"mailvane-gen is not built ({args.gen or 'no path given'})")
        if not shutil.which(PHP) and not os.access(PHP, os.X_OK):
            raise Skipped(f"{PHP} is not installed (Debian package php-cli)")
        docroot = os.path.join(scratch, "www")
        os.makedirs(docroot)
        scripts = Scripts()
        Generate(args.gen, docroot, scripts)
        requests = Requests(scripts, docroot)
        probes = ProbeRequests(requests)
        key = BatchKey(requests, probes, docroot)
        if args.php in NO_MAIL_PROGRAM:
            runnable = [r for r in requests if r.expect in ("error", "trapped")]
            print(f"PHP {args.php}: only the {len(runnable)} requests that don't call mail(); "
                  f"{len(requests) - len(runnable)} left out: {NO_MAIL_PROGRAM[args.php]}")
            requests = runnable
        if not debian_only:
            started = time.monotonic()
            tested, tested_lookups = RunWasm(args.php, scratch, docroot, requests, probes,
                                             args.instances)
            print(f"PHP {args.php}: {time.monotonic() - started:.1f} s with loading")
        stored = None if debian_only or not args.reference else LoadReference(args.reference,
                                                                               key)
        if stored:
            reference, reference_lookups = stored
            print(f"Debian's answers: {args.reference}")
        else:
            started = time.monotonic()
            reference, reference_lookups = RunDebian(scratch, docroot, requests, probes)
            print(f"Debian's PHP (php -S): {len(requests)} requests in "
                  f"{time.monotonic() - started:.1f} s")
            if args.reference:
                SaveReference(args.reference, key, reference, reference_lookups)
    except Skipped as e:
        print(f"SKIPPED: {e}")
        return SKIP_EXIT
    except CaseFailed as e:
        print(f"FAIL  {e}")
        return 1

    failing = []
    mails = 0
    for request in requests:
        ref = reference[request.id]
        if debian_only:
            mails += len(ref.mails)
            problems = Problems(request, ref, "Debian")
        else:
            got = tested[request.id]
            mails += len(got.mails)
            problems = Problems(request, got, args.php)
            problems += Differences(request, ref, got, reference_lookups, tested_lookups)
        if problems:
            failing.append((request, problems))
    what = "Debian's PHP" if debian_only else f"PHP {args.php}"
    print(f"{len(scripts)} scripts, {len(requests)} requests, {mails} mails on {what}")
    if failing:
        Report(failing, len(requests), what, args.show)
        return 1
    if debian_only:
        print("PASS  Debian's PHP: every page and mail as expected, without a diagnostic")
    else:
        print(f"PASS  PHP {args.php} gives the pages and mails of Debian's PHP, "
              f"without a diagnostic")
    return 0


if __name__ == "__main__":
    sys.exit(main())
