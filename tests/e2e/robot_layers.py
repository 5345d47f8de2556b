#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Each robot layer of the generated script alone, on and off, at its edge.

Every case generates a script with mailvane-gen, serves it with PHP's
built-in server (display_errors on, every error reported) and posts to it
as a plain HTTP client. A post counts as delivered when its subject arrives
at the capture script; a stopped one still gets the page of a sent mail,
except a post over the hourly limit, which gets status 429. Times come from
tokens the test makes with the build's secret, so no case sleeps.

Exit status: 0 when every case passed, 1 when any failed, 77 when
mailvane-gen or PHP is missing.
"""

import concurrent.futures
import email
import email.policy
import os
import shutil
import stat
import sys
import time

from mailvane_testing import common
from mailvane_testing.common import CaseFailed, Check, Skipped
from mailvane_testing.robot_site import TOKEN_FIELD, RobotSite

SENT = "Email was sucesfully sent"
NOT_SENT = "Email message wasn't sent"
REFUSED = "Your message was not sent because "
SOON = "it came too quickly"
STALE = "the form's page is out of date"
MISSING = "the form was not ready: the page may be out of date"
LINKS = "it holds more links than this form takes"
NO_LINKS = "this form takes no links"
OTHER_SITE = "it came from a page of another site"
BASE = ["--to", "owner@example.com"]


class Cases:
    def __init__(self, gen, scratch):
        self.gen = gen
        self.scratch = scratch
        self.sites = []
        self.count = 0

    def Site(self, name, args, env=None, script_name="contact.php"):
        site = RobotSite(os.path.join(self.scratch, "cases", name), self.gen, BASE + args,
                         script_name=script_name, env=env)
        self.sites.append(site)
        return site.Start()

    def Stop(self):
        for site in self.sites:
            site.Stop()
            site.CheckNoPhpErrors()
        self.sites = []

    def Expect(self, site, answer, subject, delivered, status=200, refused=None,
               error_page=False):
        """refused: the start of the line the error page gives a post the
        time layer turned away (the page then says the mail wasn't sent);
        error_page: the post gets the error page for another reason."""
        self.count += 1
        what = f"{subject!r}"
        Check(site.Delivered(subject) == delivered,
              f"{what}: {'not ' if delivered else ''}delivered, expected "
              f"{'' if delivered else 'not '}delivered")
        Check(answer.status == status, f"{what}: status {answer.status}, expected {status}")
        wanted = SENT if status == 200 and refused is None and not error_page else NOT_SENT
        Check(answer.Says(wanted), f"{what}: the page does not say {wanted!r}: "
              f"{answer.page[:300]!r}")
        if refused is not None:
            Check(answer.Says(REFUSED + refused), f"{what}: the page does not say why "
                  f"({refused!r}): {answer.page[:600]!r}")
            Check(answer.Says(subject), f"{what}: the page does not show the post again")

    # -- the cases -------------------------------------------------------------

    def Links(self):
        # [links in the message, limit or None for off, delivered]
        table = [(0, 2, True), (2, 2, True), (3, 2, False), (1, 1, True), (2, 1, False),
                 (3, None, True), (40, None, True)]
        for limit in sorted({row[1] for row in table}, key=lambda v: v or 0):
            site = self.Site(f"links-{limit}", ["--max-links", str(limit)] if limit else [])
            for links, row_limit, delivered in table:
                if row_limit != limit:
                    continue
                message = "Hello. " + " ".join(f"see https://example{i}.org/" for i in range(links))
                subject = f"{links} links, limit {limit}"
                self.Expect(site, site.Post(subject, message), subject, delivered,
                            refused=None if delivered else LINKS)
            # The links are counted across every field, not just the message.
            if limit == 2:
                answer = site.Post("www.one.example", "http://two.example",
                                   name="<a href=x>three</a>")
                self.Expect(site, answer, "www.one.example", False, refused=LINKS)
                Check(answer.Says("at most 2"), f"the page does not give the limit: "
                      f"{answer.page[:600]!r}")

    def UsualSpamLinks(self):
        # [message, delivered with --max-links 0, with --max-links 2]
        table = [
            ("Awww. That is sweet, thank you!", True, True),
            ("Write to ada@example.org or ada.lovelace@mail.example.co.uk", True, True),
            ("bit.ly/abc", False, True),
            ("Cheap: cheap-pills.ru t.me/x", False, True),
            ("[url=https://spam.example]pills[/url]", False, True),
            ("Buy at 185.12.1.9/shop or shop.xn--p1ai", False, True),
            ("ftp://files.example/a ftp://files.example/b bit.ly/c", False, False),
            ("see bit.ly/a t.me/b cheap-pills.ru [url]x[/url] ftp://y.example", False, False),
        ]
        for limit, column in ((0, 1), (2, 2)):
            site = self.Site(f"spam-links-{limit}", ["--max-links", str(limit)])
            for n, row in enumerate(table):
                subject = f"spam links {n}, limit {limit}"
                self.Expect(site, site.Post(subject, row[0]), subject, row[column],
                            refused=None if row[column] else NO_LINKS if limit == 0 else LINKS)

    def CaughtPostsCount(self):
        # A robot's trapped posts use up its hour as mailed ones do, so it
        # can't tell from the answers which of its methods get through; a
        # post the error page answered (too many links here) uses up
        # nothing, since a person reads it and tries again.
        site = self.Site("caught-count", ["--rate-limit", "3", "--max-links", "0",
                                          "--honeypot"])
        for n in (1, 2, 3, 4):
            subject = f"told {n}"
            self.Expect(site, site.Post(subject, "bit.ly/x", source="127.0.0.41"), subject, False,
                        refused=NO_LINKS)
        for n in (1, 2):
            subject = f"trapped {n}"
            self.Expect(site, site.Post(subject, extra={"website": "x"}, source="127.0.0.41"),
                        subject, False)
        self.Expect(site, site.Post("passing 1", source="127.0.0.41"), "passing 1", True)
        for subject, extra in (("passing 2", {}), ("trapped 3", {"website": "x"})):
            self.Expect(site, site.Post(subject, extra=extra, source="127.0.0.41"), subject,
                        False, 429)

    # What people write: dots in versions, file names, abbreviations,
    # decimals and times are no links, nor is a link to the form's own site.
    ORDINARY = (
        "I am a Node.js developer", "I attached invoice.pdf",
        "I called yesterday.Nobody answered", "We met in St.Louis", "3.Stock is low",
        "Please see config.yaml", "It broke in version 2.4.1 (and v10.0.19045)",
        "Attached: report.docx, photo.jpeg, notes.txt", "It fails in main.cpp and setup.cfg",
        "e.g. this, i.e. that, etc. in the U.S.A.", "Dr.Smith sends regards",
        "It costs 3.50, or 1,234.56 for ten", "Call me at 10.30 or 14.45",
        "Thanks.Bye", "Wait...what?", "Ich bin ca. 3 Std. da, z.B. um 9.15 Uhr",
        "package.json and readme.txt are attached",
    )
    SPAM = (
        "cheap-pills.ru", "Visit shop.\u0440\u0444 now", "185.12.1.9/shop",
        "Try x.xn--p1ai", "spam\u3002ru", "spam\uff0eru", "spam\uff61ru",
        "www.cheap-pills.example", "https://spam.example/", "[url=x]y[/url]",
    )

    def OrdinaryTexts(self):
        site = self.Site("ordinary", ["--max-links", "0", "--site", "@ORIGIN@"])
        own = (f"Prices are on {site.origin}/prices.html",
               f"See https://127.0.0.1:{site.port}/a and 127.0.0.1/x")
        for n, text in enumerate(self.ORDINARY + own):
            subject = f"ordinary {n}"
            self.Expect(site, site.Post(subject, text, headers={"Origin": site.origin}), subject,
                        True)
        for n, text in enumerate(self.SPAM):
            subject = f"spam form {n}"
            self.Expect(site, site.Post(subject, text, headers={"Origin": site.origin}), subject,
                        False, refused=NO_LINKS)
        # Where a pattern once ran out of stack and counted nothing.
        flood = " ".join(f"http://pills{i}.ru/buy" for i in range(50)) + " " + "x" * 25000
        self.Expect(site, site.Post("fifty links and a long run", flood), "fifty links and a long run",
                    False, refused=NO_LINKS)
        with open(site.error_log, "rb") as f:
            lines = [line for line in f.read().splitlines() if b"layer refused" in line]
        Check(len(lines) == len(self.SPAM) + 1 and all(b"links layer" in line for line in lines),
              f"not one log line per refused post: {lines}")

    def PersonRefusalsFree(self):
        # A person told to wait, or that the page is out of date, may send
        # the right post after: those refusals use up none of the hour.
        site = self.Site("refusals-free", ["--rate-limit", "1", "--min-seconds", "5"])
        now = time.time()
        for n in range(5):
            subject = f"too soon {n}"
            answer = site.Post(subject, extra={TOKEN_FIELD: site.Token(now)}, source="127.0.0.51")
            self.Expect(site, answer, subject, False, refused=SOON)
        answer = site.Post("no token", source="127.0.0.51")
        self.Expect(site, answer, "no token", False, refused=MISSING)
        answer = site.Post("right at last", extra={TOKEN_FIELD: site.Token(now - 60)},
                           source="127.0.0.51")
        self.Expect(site, answer, "right at last", True)
        answer = site.Post("over the limit", extra={TOKEN_FIELD: site.Token(now - 60)},
                           source="127.0.0.51")
        self.Expect(site, answer, "over the limit", False, 429)

    def FieldSize(self):
        site = self.Site("field-size", ["--honeypot", "--max-links", "5"])
        for size, delivered in ((65536, True), (65537, False)):
            subject = f"message of {size} bytes"
            answer = site.Post(subject, "x" * size)
            self.Expect(site, answer, subject, delivered, error_page=not delivered)
            if not delivered:
                Check(answer.Says("The field message is longer than 65536 bytes"),
                      f"the page does not name the field and the limit: {answer.page[:600]!r}")
        # Any field, the robot layers' own included, and an array is no string.
        answer = site.Post("long trap", extra={"website": "y" * 70000})
        self.Expect(site, answer, "long trap", False, error_page=True)
        Check(answer.Says("The field website is longer"), "the trap field is not named")
        plain = self.Site("field-size-plain", [])
        answer = plain.Post("long name", name="n" * 65537)
        self.Expect(plain, answer, "long name", False, error_page=True)
        Check(answer.Says("The field name is longer than 65536 bytes"), "the name is not named")

    def SpamFolderBounds(self):
        folder = os.path.join(self.scratch, "cases", "spam-bounds-archive")
        shutil.rmtree(folder, ignore_errors=True)
        spam = os.path.join(folder, "spam")
        os.makedirs(spam, mode=0o700)
        # 505 copies of earlier days already there: the oldest go first.
        for n in range(505):
            with open(os.path.join(spam, f"2020{n // 28 + 1:02d}{n % 28 + 1:02d}T000000Z-"
                                         f"{n:016x}.eml"), "wb") as f:
                f.write(b"X-Mailvane-Robot: honeypot\r\n\r\nold\r\n")
        site = self.Site("spam-bounds", ["--honeypot", "--archive", folder])
        big = "z" * 60000
        answer = site.Post("a big trapped post", big, name="n" * 60000, extra={"website": big})
        self.Expect(site, answer, "a big trapped post", False)
        kept = sorted(os.listdir(spam))
        Check(len(kept) == 500, f"{len(kept)} files in the spam folder, at most 500 expected")
        Check(kept[0] == "20200107T000000Z-0000000000000006.eml",
              f"not the oldest removed first: {kept[:3]}")
        with open(os.path.join(spam, kept[-1]), "rb") as f:
            newest = f.read()
        Check(len(newest) == 65536, f"the newest copy holds {len(newest)} bytes, not 65536")
        first, second = newest.split(b"\r\n")[:2]
        Check(first == b"X-Mailvane-Robot: honeypot" and second.startswith(b"X-Mailvane-Cut:"),
              f"the copy does not say it was cut: {newest[:200]!r}")

    def TwoServersOneScript(self):
        # One script served by two PHP servers, each with its temporary
        # and state folders: a token fetched from one is taken by the other.
        least = 2
        args = ["--min-seconds", str(least), "--rate-limit", "5"]
        temps = []
        for name in ("two-servers-a-temp", "two-servers-b-temp"):
            temps.append(os.path.join(self.scratch, "cases", name))
            shutil.rmtree(temps[-1], ignore_errors=True)
            os.makedirs(temps[-1])
        one = self.Site("two-servers-a", args, env={"TMPDIR": temps[0]})
        other = RobotSite(os.path.join(self.scratch, "cases", "two-servers-b"), self.gen,
                          BASE + args, env={"TMPDIR": temps[1]})
        shutil.copyfile(one.script, other.script)
        self.sites.append(other)
        other.Start()
        token = one.FetchToken()
        time.sleep(least + 1)
        answer = other.Post("token of the other server", extra={TOKEN_FIELD: token})
        self.Expect(other, answer, "token of the other server", True)
        Check(all(any(e.startswith("mailvane-") for e in os.listdir(t)) for t in temps[1:]),
              "the second server kept no counters of its own")

    def RateLimit(self):
        for limit in (1, 3):
            site = self.Site(f"rate-{limit}", ["--rate-limit", str(limit)])
            for n in range(1, limit + 2):
                subject = f"post {n} of limit {limit}"
                answer = site.Post(subject, source="127.0.0.21")
                over = n > limit
                self.Expect(site, answer, subject, not over, 429 if over else 200)
            # Another address has an hour of its own.
            answer = site.Post(f"another address, limit {limit}", source="127.0.0.22")
            self.Expect(site, answer, f"another address, limit {limit}", True)
        site = self.Site("rate-off", [])
        for n in range(1, 6):
            self.Expect(site, site.Post(f"no limit {n}", source="127.0.0.21"), f"no limit {n}", True)

    def TimeOnPage(self):
        least = 10
        site = self.Site("time", ["--min-seconds", str(least)])
        now = time.time()
        # [what, token field or None, delivered]
        # [what, token field or None, delivered, the refusal's reason]
        table = [
            (f"{least - 2} s on the page", site.Token(now - (least - 2)), False, SOON),
            (f"{least + 1} s on the page", site.Token(now - (least + 1)), True, None),
            ("23 hours on the page", site.Token(now - 23 * 3600), True, None),
            ("25 hours on the page", site.Token(now - 25 * 3600), False, STALE),
            ("a token from the future", site.Token(now + 60), False, STALE),
            ("no token", None, False, MISSING),
            ("an empty token", "", False, MISSING),
            ("a forged token", f"{int(now) - 60}.{'ab' * 32}", False, STALE),
            ("a token with its time moved back",
             str(int(now) - 100) + site.Token(now)[len(str(int(now))):], False, STALE),
        ]
        for what, token, delivered, refused in table:
            extra = {TOKEN_FIELD: token} if token is not None else {}
            self.Expect(site, site.Post(what, extra=extra), what, delivered, refused=refused)
        # The text comes back escaped, whatever it held.
        answer = site.Post("<b>bold</b> & co", message="<script>alert(1)</script>\nline two",
                           extra={TOKEN_FIELD: site.Token(now)})
        Check(answer.Says("&lt;script&gt;alert(1)&lt;/script&gt;") and
              answer.Says("&lt;b&gt;bold&lt;/b&gt; &amp; co") and not answer.Says("<script>alert"),
              f"the text shown again is not escaped: {answer.page[:800]!r}")
        # Right at the edge, the post must reach the server in the second
        # its token was made for: posted just after a second began.
        for age, delivered in ((least - 1, False), (least, True)):
            while time.time() % 1 > 0.2:
                time.sleep(0.05)
            what = f"exactly {age} s on the page"
            answer = site.Post(what, extra={TOKEN_FIELD: site.Token(int(time.time()) - age)})
            self.Expect(site, answer, what, delivered, refused=None if delivered else SOON)
        # A token the script itself handed out, too young at once.
        fetched = site.FetchToken()
        self.Expect(site, site.Post("fetched and sent at once", extra={TOKEN_FIELD: fetched}),
                    "fetched and sent at once", False, refused=SOON)
        token_answer = site.Request("GET", "/contact.php?" + TOKEN_FIELD)
        Check("no-store" in token_answer.headers.get("Cache-Control", ""),
              f"the token may be cached: {token_answer.headers}")
        off = self.Site("time-off", [])
        self.Expect(off, off.Post("no token, layer off"), "no token, layer off", True)
        Check(off.secret is None and b"mailvane-token" not in off.script_bytes + off.snippet,
              "a script without the time layer holds a secret or the token")

    def Sites(self):
        allowed = "https://www.example.com"
        site = self.Site("sites", ["--site", allowed, "--site", "@ORIGIN@"])
        # [Origin, Referer, delivered]
        table = [
            (None, None, True),
            (allowed, None, True),
            (site.origin, site.origin + "/contact.html", True),
            ("https://WWW.EXAMPLE.COM:443", None, True),
            ("https://elsewhere.example", None, False),
            ("https://elsewhere.example", allowed + "/contact.html", False),
            # The same site under its other names: the other scheme, the
            # bare name; a port of another server is another site.
            ("http://www.example.com", None, True),
            ("https://example.com", None, True),
            ("http://example.com/", None, True),
            ("https://www.example.com:8443", None, False),
            ("https://shop.example.com", None, False),
            (None, "https://elsewhere.example/form.html", False),
            (None, allowed + "/contact.html", True),
            ("null", None, True),
            ("null", "https://elsewhere.example/", False),
        ]
        for n, (origin, referer, delivered) in enumerate(table):
            headers = {}
            if origin is not None:
                headers["Origin"] = origin
            if referer is not None:
                headers["Referer"] = referer
            subject = f"site case {n}: Origin {origin}, Referer {referer}"
            answer = site.Post(subject, headers=headers)
            self.Expect(site, answer, subject, delivered,
                        refused=None if delivered else OTHER_SITE)
            # The page names the site the form belongs to, so an owner who
            # forgot one of its names sees it at once.
            Check(delivered or answer.Says("This form belongs to " + allowed),
                  f"{subject}: the page does not name the form's site: {answer.page[:600]!r}")
        off = self.Site("sites-off", [])
        answer = off.Post("another Origin, layer off", headers={"Origin": "https://elsewhere.example"})
        self.Expect(off, answer, "another Origin, layer off", True)

    def Honeypot(self):
        # With another layer on, the honeypot is one layer of the same path.
        site = self.Site("honeypot", ["--honeypot", "--max-links", "5"])
        self.Expect(site, site.Post("trap filled", extra={"website": "x"}), "trap filled", False)
        self.Expect(site, site.Post("trap empty", extra={"website": ""}), "trap empty", True)

    def SpamArchive(self):
        # [build options, post, the layer named in the kept file or None]
        table = [
            (["--honeypot"], ("trap only, filled", {"website": "x"}), "honeypot"),
            (["--honeypot"], ("trap only, empty", {"website": ""}), None),
            (["--honeypot", "--max-links", "1"], ("trap with links, filled", {"website": "x"}),
             "honeypot"),
            (["--honeypot", "--max-links", "1"], ("one link http://a.example", {}), None),
        ]
        for options in sorted({tuple(row[0]) for row in table}):
            folder = os.path.join(self.scratch, "cases", "archive-" + "-".join(options).strip("-"))
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
            site = self.Site(os.path.basename(folder), list(options) + ["--archive", folder])
            caught = {}
            for row_options, (subject, extra), layer in table:
                if tuple(row_options) != options:
                    continue
                self.Expect(site, site.Post(subject, extra=extra), subject, layer is None)
                if layer is not None:
                    caught[subject] = layer
            spam = os.path.join(folder, "spam")
            Check(stat.S_IMODE(os.stat(spam).st_mode) == 0o700,
                  f"spam folder mode {oct(os.stat(spam).st_mode)}")
            kept = {}
            for entry in os.listdir(spam):
                path = os.path.join(spam, entry)
                Check(entry.endswith(".eml") and stat.S_IMODE(os.stat(path).st_mode) == 0o600,
                      f"spam file {entry} mode {oct(os.stat(path).st_mode)}")
                with open(path, "rb") as f:
                    first, rest = f.read().split(b"\r\n", 1)
                subject = str(email.message_from_bytes(rest, policy=email.policy.default)["Subject"])
                kept[subject.replace("[webform] ", "", 1)] = first.decode()
            Check(kept == {s: "X-Mailvane-Robot: " + layer for s, layer in caught.items()},
                  f"spam folder holds {kept}, expected the layers of {caught}")
            # The visitors' mail is kept as ever, outside spam/.
            mails = [e for e in os.listdir(folder) if e.endswith(".eml")]
            visitors = len([row for row in table if tuple(row[0]) == options and row[2] is None])
            Check(len(mails) == visitors, f"{len(mails)} mails kept, expected {visitors}")

    def StateFolder(self):
        temp = os.path.join(self.scratch, "cases", "state-temp")
        shutil.rmtree(temp, ignore_errors=True)
        os.makedirs(temp)
        site = self.Site("state", ["--rate-limit", "2"],
                         env={"TMPDIR": temp, "PHP_CLI_SERVER_WORKERS": "4"})
        # Two posts at the same moment from one address: both counted, so
        # the third is over the limit of two.
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            both = list(pool.map(lambda s: (s, site.Post(s, source="127.0.0.31")),
                                 ["at once 1", "at once 2"]))
        for subject, answer in both:
            self.Expect(site, answer, subject, True)
        third = site.Post("third", source="127.0.0.31")
        self.Expect(site, third, "third", False, 429)
        folders = [e for e in os.listdir(temp) if e.startswith("mailvane-contact.php-")]
        Check(len(folders) == 1, f"no single state folder named after the script: {os.listdir(temp)}")
        folder = os.path.join(temp, folders[0])
        Check(stat.S_IMODE(os.stat(folder).st_mode) == 0o700,
              f"state folder mode {oct(os.stat(folder).st_mode)}")
        for entry in os.listdir(folder):
            with open(os.path.join(folder, entry), "rb") as f:
                data = f.read()
            Check(b"127.0.0" not in data and b"127.0.0" not in entry.encode(),
                  f"{entry} holds the visitor's address: {data[:200]!r}")
        buckets = [e for e in os.listdir(folder) if e.startswith("rate-")]
        Check(len(buckets) == 1, f"not one bucket for one visitor: {os.listdir(folder)}")
        with open(os.path.join(folder, buckets[0]), "rb") as f:
            data = f.read()
        counted = sum(int.from_bytes(data[at + 12:at + 16], "big") for at in range(0, len(data), 16))
        Check(counted == 2, f"{counted} posts counted, expected 2")
        # A configured folder, made with mode 0700 when it is missing.
        configured = os.path.join(self.scratch, "cases", "state-configured", "counters")
        shutil.rmtree(os.path.dirname(configured), ignore_errors=True)
        os.makedirs(os.path.dirname(configured))
        site = self.Site("state-dir", ["--rate-limit", "1", "--state-dir", configured])
        self.Expect(site, site.Post("configured 1"), "configured 1", True)
        self.Expect(site, site.Post("configured 2"), "configured 2", False, 429)
        Check(stat.S_IMODE(os.stat(configured).st_mode) == 0o700, "configured folder mode")
        # Inside the document root the counters are never written: one log
        # line, and the mail still goes.
        inside = self.Site("state-inside", ["--rate-limit", "1", "--state-dir", "@DOCROOT@/state"])
        for n in (1, 2):
            self.Expect(inside, inside.Post(f"inside {n}"), f"inside {n}", True)
        Check(not os.path.exists(os.path.join(inside.docroot, "state")),
              "a state folder was made inside the document root")
        with open(inside.error_log, "rb") as f:
            lines = f.read().splitlines()
        Check(len(lines) == 2 and all(b"state" in line for line in lines),
              f"not one log line per post about the state folder: {lines}")
        os.unlink(inside.error_log)

    def HideAddress(self):
        single = self.Site("hide-single", ["--hide-address"])
        answer = single.Post("hidden single")
        self.Expect(single, answer, "hidden single", True)
        Check(b"owner@example.com" not in answer.page, "the single address is shown")
        Check(answer.Says(SENT + "<") or answer.Says(SENT + "\r") or answer.Says(SENT + "\n"),
              f"the line does not end after 'sent': {answer.page[:400]!r}")
        choice = self.Site("hide-choice", ["--hide-address", "--choice",
                                           "--recipient", "Sales", "sales@example.com",
                                           "--recipient", "Support & Help", "help@example.com"])
        for picked, shown in (("Sales", "Sales"), ("Support & Help", "Support &amp; Help"),
                              ("nobody", "Sales")):
            answer = choice.Post(f"to {picked}", extra={"sendto": picked})
            self.Expect(choice, answer, f"to {picked}", True)
            Check(answer.Says(f"{SENT} to: {shown}"), f"the name {shown!r} is not shown: "
                  f"{answer.page[:400]!r}")
            Check(b"@example.com" not in answer.page, "an address is shown")
        shown = self.Site("shown", [])
        answer = shown.Post("address shown")
        Check(answer.Says(f"{SENT} to: owner@example.com"), "without the option the address shows")

    CASES = ("Links", "UsualSpamLinks", "CaughtPostsCount", "OrdinaryTexts", "PersonRefusalsFree", "FieldSize", "SpamFolderBounds",
             "TwoServersOneScript", "RateLimit", "TimeOnPage", "Sites", "Honeypot", "SpamArchive",
             "StateFolder", "HideAddress")


def main():
    args = common.GenAndScratch(__doc__.splitlines()[0])
    scratch = args.scratch
    shutil.rmtree(os.path.join(scratch, "cases"), ignore_errors=True)
    os.makedirs(scratch, exist_ok=True)
    cases = Cases(args.gen, scratch)
    failed = []
    try:
        for name in Cases.CASES:
            try:
                common.RunCase(name, getattr(cases, name), failed)
            finally:
                try:
                    cases.Stop()
                except CaseFailed as e:
                    failed.append(name)
                    print(f"FAIL  {name}: {e}")
    except Skipped as e:
        print(f"SKIPPED: {e}")
        return 77
    finally:
        for site in cases.sites:
            site.Stop()
    print(f"{cases.count} posts checked; {len(Cases.CASES) - len(set(failed))} passed, "
          f"{len(set(failed))} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
