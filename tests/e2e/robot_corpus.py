#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Robots and visitors against a handler script with every robot layer on.

The script runs on PHP's built-in server (display_errors on, every error
reported, its mail() handed to a capture script). Robots post as a plain
HTTP client would, each from a loopback address of its own (PHP's server
sees it as REMOTE_ADDR), or drive headless Chromium and send at once;
visitors load the page in Chromium, wait, type and send. Every post carries
a subject of its own, so each captured mail names the post it came from.
A table of robots stopped and visitors delivered is printed.

Exit status: 0 when every visitor was delivered and every robot stopped
(apart from the flood's posts within the limit, which no server can tell
from a visitor's), 1 otherwise, 77 when PHP or Chromium is missing.
"""

import json
import os
import secrets
import shutil
import sys
import threading
import time

from mailvane_testing import common, page_checks
from mailvane_testing.common import SKIP_EXIT, CaseFailed, Skipped
from mailvane_testing.robot_site import PHP_TROUBLE, TOKEN_FIELD, RobotSite

# Long enough that a robot submitting at once on a busy machine is still
# early, short enough for the visitors' waits.
MIN_SECONDS = 5
MAX_LINKS = 2
RATE_LIMIT = 4
FLOOD_POSTS = 12
# The robots stopped by a layer a person can trip too (the time, site and
# link layers): they get the error page with its line.
TOLD_KINDS = ("robot: no token", "robot: forged token", "robot: stale token (2 days)",
              "robot: posts right after loading the page",
              "robot: Chromium submits at once", "robot: post from another Origin",
              "robot: too many links")


class Post:
    """One post and what came of it."""

    def __init__(self, kind, subject):
        self.kind = kind
        self.subject = subject
        self.status = None
        self.page = b""


class Corpus:
    def __init__(self, scratch, gen):
        self.scratch = scratch
        self.gen = gen
        self.posts = []
        self.lock = threading.Lock()
        self.driver = None
        self.service = None
        self.site = None
        self.secret = None

    # -- the site ------------------------------------------------------------

    def MakeSite(self):
        state = os.path.join(self.scratch, "state")
        shutil.rmtree(state, ignore_errors=True)
        shutil.rmtree(os.path.join(self.scratch, "site"), ignore_errors=True)
        # Several workers, so the flood and the visitors really run at once.
        self.site = RobotSite(os.path.join(self.scratch, "site"), self.gen,
                              ["--to", "owner@example.com", "--honeypot",
                               "--min-seconds", str(MIN_SECONDS), "--max-links", str(MAX_LINKS),
                               "--rate-limit", str(RATE_LIMIT), "--state-dir", state,
                               "--site", "@ORIGIN@"],
                              env={"PHP_CLI_SERVER_WORKERS": "4"})
        self.origin = self.site.origin
        self.site.Start()

    def Request(self, source, method, path, fields=None, headers=None):
        answer = self.site.Request(method, path, fields, headers, source)
        return answer.status, answer.page

    def FetchToken(self, source):
        return self.site.FetchToken(source)

    def MintToken(self, seconds_ago):
        """A token as the script makes them, dated in the past (the test
        holds the build's secret, so it needs no clock of the server's)."""
        return self.site.Token(time.time() - seconds_ago)

    def RobotPost(self, kind, source, token=None, extra=None, headers=None, message=None):
        post = Post(kind, f"corpus {len(self.posts) + 1} {kind}")
        fields = {"name": "Robot", "email": "robot@example.net", "subject": post.subject,
                  "message": message or "Cheap watches."}
        if token is not None:
            fields[TOKEN_FIELD] = token
        fields.update(extra or {})
        post.status, post.page = self.Request(source, "POST", "/contact.php", fields, headers)
        with self.lock:
            self.posts.append(post)
        return post

    # -- Chromium ------------------------------------------------------------

    def Browser(self):
        if self.driver is None:
            try:
                self.driver, self.service = page_checks.StartChromium(self.scratch)
            except page_checks.Missing as e:
                raise Skipped(str(e))
        return self.driver

    def BrowserPost(self, kind, message, wait, submit_at_once=False):
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import WebDriverWait
        driver = self.Browser()
        post = Post(kind, f"corpus {len(self.posts) + 1} {kind}")
        if submit_at_once:
            # Installed before the page loads: fills the form in and sends
            # it the moment the document is parsed, as a headless robot
            # does, before the page's own script had any time.
            hook = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": (
                "document.addEventListener('DOMContentLoaded', function () {"
                "  var f = document.forms[0];"
                "  if (!f || !/contact\\.html$/.test(location.pathname)) { return; }"
                "  f.name.value = 'Robot'; f.email.value = 'robot@example.net';"
                f"  f.subject.value = {json.dumps(post.subject)};"
                f"  f.message.value = {json.dumps(message)};"
                "  f.submit();"
                "});")})
            driver.get(self.origin + "/contact.html")
            WebDriverWait(driver, 30, poll_frequency=0.1).until(
                lambda d: d.execute_script("return location.pathname === '/contact.php'"
                                           " && document.readyState === 'complete';"))
            driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                   {"identifier": hook["identifier"]})
        else:
            # A person takes some time to read and type; the button comes
            # alive once the page holds its token.
            driver.get(self.origin + "/contact.html")
            WebDriverWait(driver, 20).until(
                lambda d: d.find_element(By.CSS_SELECTOR, 'input[type="submit"]').is_enabled())
            for name, value in (("name", "Grace Hopper"), ("email", "grace@example.org"),
                                ("subject", post.subject), ("message", message)):
                driver.find_element(By.NAME, name).send_keys(value)
            time.sleep(wait)
            driver.execute_script("window.mailvaneContactPage = true;")
            driver.find_element(By.CSS_SELECTOR, 'input[type="submit"]').click()
            WebDriverWait(driver, 30, poll_frequency=0.1).until(
                lambda d: d.execute_script("return document.readyState === 'complete'"
                                           " && !window.mailvaneContactPage;"))
        post.page = driver.page_source.encode()
        post.status = "browser"
        with self.lock:
            self.posts.append(post)
        return post

    def Close(self):
        if self.driver is not None or self.service is not None:
            page_checks.StopChromium(self.driver, self.service)
        if self.site is not None:
            self.site.Stop()

    # -- the run -------------------------------------------------------------

    def Run(self):
        self.MakeSite()
        # The robots that bring a real token fetch it first and then wait
        # as long as a visitor must, so only their own layer can stop them.
        patient = {kind: self.FetchToken(source) for kind, source in
                   (("origin", "127.0.0.16"), ("links", "127.0.0.17"),
                    ("honeypot", "127.0.0.18"), ("flood", "127.0.0.15"))}
        time.sleep(MIN_SECONDS + 1)

        self.RobotPost("robot: no token", "127.0.0.11")
        self.RobotPost("robot: forged token", "127.0.0.12",
                       token=f"{int(time.time()) - 60}.{secrets.token_hex(32)}")
        self.RobotPost("robot: stale token (2 days)", "127.0.0.13",
                       token=self.MintToken(2 * 86400))
        self.Request("127.0.0.14", "GET", "/contact.html")
        self.RobotPost("robot: posts right after loading the page", "127.0.0.14",
                       token=self.FetchToken("127.0.0.14"))
        self.RobotPost("robot: post from another Origin", "127.0.0.16", token=patient["origin"],
                       headers={"Origin": "https://elsewhere.example",
                                "Referer": "https://elsewhere.example/form.html"})
        self.RobotPost("robot: too many links", "127.0.0.17", token=patient["links"],
                       message=" ".join(f"https://spam{i}.example/" for i in range(MAX_LINKS + 3)))
        self.RobotPost("robot: honeypot filled", "127.0.0.18", token=patient["honeypot"],
                       extra={"website": "https://spam.example/"})
        self.BrowserPost("robot: Chromium submits at once", "Cheap watches.", 0,
                         submit_at_once=True)

        self.BrowserPost("visitor: loads, waits, types, sends",
                         "Are you open on Sunday?\nI would like to visit.", MIN_SECONDS)

        # The flood runs while a second visitor, from another address, sends.
        flood = threading.Thread(target=lambda: [
            self.RobotPost("robot: flood from one address", "127.0.0.15",
                           token=patient["flood"]) for _ in range(FLOOD_POSTS)])
        flood.start()
        self.BrowserPost("visitor: another address, during the flood",
                         "Do you ship abroad?", MIN_SECONDS)
        flood.join()
        self.BrowserPost("visitor: with a link or two",
                         "I saw https://www.example.org/shop and www.example.net/faq.",
                         MIN_SECONDS)
        return self.Report()

    def Report(self):
        delivered = {m.Header("Subject")[0].replace("[webform] ", "")
                     for m in self.site.Mails() if m.Header("Subject")}
        kinds = []
        for p in self.posts:
            if p.kind not in kinds:
                kinds.append(p.kind)
        failures = []
        print(f"{'':46} posts  stopped  delivered")
        for kind in kinds:
            posts = [p for p in self.posts if p.kind == kind]
            got = sum(1 for p in posts if p.subject in delivered)
            print(f"{kind:46} {len(posts):5}  {len(posts) - got:7}  {got:9}")
            if kind.startswith("visitor") and got != len(posts):
                failures.append(f"{kind}: {len(posts) - got} of {len(posts)} not delivered")
            want = RATE_LIMIT if kind == "robot: flood from one address" else 0
            if kind.startswith("robot") and got != want:
                failures.append(f"{kind}: {got} delivered, {want} expected")
            for p in posts:
                # A robot caught by the honeypot learns nothing: the page
                # of a sent mail, as a visitor gets it; only posts over
                # the rate limit see 429.
                over = kind == "robot: flood from one address" and p.subject not in delivered
                if over and (p.status != 429 or b"Email message wasn't sent" not in p.page):
                    failures.append(f"{p.subject}: over the limit but {p.status}")
                # The layers that can catch a person say why.
                timed = kind in TOLD_KINDS
                if not over and timed and b"Your message was not sent because" not in p.page:
                    failures.append(f"{p.subject}: no page saying why ({p.status})")
                if not over and not timed and b"Email was sucesfully sent" not in p.page:
                    failures.append(f"{p.subject}: no confirmation page ({p.status})")
                if PHP_TROUBLE.search(p.page):
                    failures.append(f"{p.subject}: PHP printed a message: {p.page[:300]!r}")
        print("(the flood's first", RATE_LIMIT, "posts bring a real token from a page open long"
              " enough, from an address within its hourly limit: nothing tells them from a"
              " visitor writing", RATE_LIMIT, "times)")
        try:
            self.site.CheckNoPhpErrors()
        except CaseFailed as e:
            failures.append(str(e))
        return failures


def main():
    args = common.GenAndScratch(__doc__.splitlines()[0])
    os.makedirs(args.scratch, exist_ok=True)
    corpus = Corpus(os.path.abspath(args.scratch), args.gen)
    try:
        failures = corpus.Run()
    except Skipped as e:
        print(f"SKIPPED: {e}")
        return SKIP_EXIT
    finally:
        corpus.Close()
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
