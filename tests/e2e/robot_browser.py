#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Visitors in headless Chromium against the time layer: a page left open
while the owner rebuilds the script, a visitor who sends too soon, a token
fetch that fails, and several forms on one page (two builds, one snippet
pasted twice), whose page the Nu checker reads for duplicate ids and whose
ids are unique once the script ran; a page opened under another name of
the allowed site; a page whose Content-Security-Policy allows only
script-src 'self', with the script in a file of its own and without.

Each case generates the script with mailvane-gen into a site served by
PHP's built-in server (display_errors on, every error reported, mail()
handed to a capture script); a post counts as delivered when its subject
arrives there.

Exit status: 0 when every case passed, 1 when any failed, 77 when
mailvane-gen, PHP, Chromium or the Nu checker is missing.
"""

import os
import shutil
import subprocess
import sys
import time

from mailvane_testing import common, page_checks
from mailvane_testing.common import CaseFailed, Check, Skipped
from mailvane_testing.robot_site import PHP_TROUBLE, RobotSite
from mailvane_testing.site import CONTACT_PAGE_HEAD, CONTACT_PAGE_TAIL

SENT = "Email was sucesfully sent"
NOT_SENT = "Email message wasn't sent"
MIN_SECONDS = 3


class Cases:
    def __init__(self, gen, scratch):
        self.gen = gen
        self.scratch = scratch
        self.sites = []
        self.driver = None
        self.service = None

    def Browser(self):
        if self.driver is None:
            try:
                self.driver, self.service = page_checks.StartChromium(self.scratch)
            except page_checks.Missing as e:
                raise Skipped(str(e))
        return self.driver

    def Close(self):
        if self.driver is not None or self.service is not None:
            page_checks.StopChromium(self.driver, self.service)
        for site in self.sites:
            site.Stop()

    def Site(self, name, args, least=MIN_SECONDS):
        site = RobotSite(os.path.join(self.scratch, "cases", name), self.gen,
                         ["--to", "owner@example.com", "--min-seconds", str(least)] + args)
        self.sites.append(site)
        return site.Start()

    def Generate(self, site, script_name, args):
        """Builds another script into the site; returns its snippet."""
        run = subprocess.run([self.gen, "--script", os.path.join(site.docroot, script_name),
                              "--to", "owner@example.com", "--min-seconds", str(MIN_SECONDS)]
                             + args, capture_output=True, timeout=60)
        Check(run.returncode == 0, f"mailvane-gen {args} exited {run.returncode}: "
              f"{run.stderr.decode(errors='replace')}")
        return run.stdout

    def Page(self, site, name, *snippets):
        with open(os.path.join(site.docroot, name), "wb") as f:
            f.write(CONTACT_PAGE_HEAD + b"".join(snippets) + CONTACT_PAGE_TAIL)
        return os.path.join(site.docroot, name)

    def Open(self, site, page, forms=1):
        """Loads the page and waits until every form's button is alive."""
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import WebDriverWait
        driver = self.Browser()
        driver.get(site.origin + "/" + page)
        WebDriverWait(driver, 20, poll_frequency=0.1).until(
            lambda d: len(d.find_elements(By.CSS_SELECTOR, 'input[type="submit"]')) == forms and
            all(b.is_enabled() for b in d.find_elements(By.CSS_SELECTOR, 'input[type="submit"]')))
        return driver

    def Send(self, subject, message, form=0, wait=MIN_SECONDS + 0.5, autofill=False):
        """Types into the form-th form (or, as a browser's autofill does,
        fills it at once), waits, sends; returns the answer page."""
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import WebDriverWait
        driver = self.Browser()
        element = driver.find_elements(By.TAG_NAME, "form")[form]
        for name, value in (("name", "Grace Hopper"), ("email", "grace@example.org"),
                            ("subject", subject), ("message", message)):
            field = element.find_element(By.NAME, name)
            if autofill:
                driver.execute_script("arguments[0].value = arguments[1];", field, value)
            else:
                field.send_keys(value)
        time.sleep(wait)
        driver.execute_script("window.mailvaneStillHere = true;")
        element.find_element(By.CSS_SELECTOR, 'input[type="submit"]').click()
        WebDriverWait(driver, 30, poll_frequency=0.1).until(
            lambda d: d.execute_script("return document.readyState === 'complete'"
                                       " && !window.mailvaneStillHere;"))
        page = driver.page_source
        Check(not PHP_TROUBLE.search(page.encode()), f"PHP printed a message: {page[:400]!r}")
        return page

    def Expect(self, site, page, subject, delivered):
        Check(site.Delivered(subject) == delivered,
              f"{subject!r}: {'not ' if delivered else ''}delivered")
        wanted = SENT if delivered else NOT_SENT
        Check(wanted in page, f"{subject!r}: the page does not say {wanted!r}: {page[:500]!r}")

    # -- the cases -------------------------------------------------------------

    def Rebuild(self):
        # The owner rebuilds (another setting) while a visitor has the page
        # open: the open page still sends. Only a new secret asked for
        # turns it away, and then the page says so and keeps the text.
        site = self.Site("rebuild", ["--max-links", "5"])
        self.Open(site, "contact.html")
        self.Generate(site, "contact.php", ["--max-links", "6"])
        page = self.Send("written across a rebuild", "Are you open on Sunday?")
        self.Expect(site, page, "written across a rebuild", True)
        self.Open(site, "contact.html")
        self.Generate(site, "contact.php", ["--max-links", "6", "--new-secret"])
        page = self.Send("written across a new secret", "Tuesday, then?")
        self.Expect(site, page, "written across a new secret", False)
        Check("the form's page is out of date" in page and "Tuesday, then?" in page,
              f"the page does not say why or lost the text: {page[:800]!r}")

    def TooFast(self):
        # A visitor whose browser filled the form in and who sent at once.
        site = self.Site("too-fast", [], least=30)
        self.Open(site, "contact.html")
        page = self.Send("sent at once", "Quick <question> & more", wait=0, autofill=True)
        self.Expect(site, page, "sent at once", False)
        Check("it came too quickly after the page opened" in page,
              f"the page does not say it was too soon: {page[:800]!r}")
        Check("Quick &lt;question&gt; &amp; more" in page,
              f"the page does not show the message again, escaped: {page[:1200]!r}")

    def FailedFetch(self):
        # The first fetch of the token fails: a line says so next to the
        # button, and the next try enables the form.
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import WebDriverWait
        site = self.Site("failed-fetch", [])
        driver = self.Browser()
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": ["*mailvane-token*"]})
        try:
            driver.get(site.origin + "/contact.html")
            failed = driver.execute_async_script(
                "var done = arguments[0];"
                "var t = setInterval(function () {"
                "  var s = document.querySelector('form span[role=status]');"
                "  if (s && s.textContent.indexOf('sent yet') >= 0) {"
                " clearInterval(t); done(s.textContent); }"
                "}, 50);")
            enabled = driver.find_element(By.CSS_SELECTOR, 'input[type="submit"]').is_enabled()
        finally:
            driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
            driver.execute_cdp_cmd("Network.disable", {})
        Check(failed is not None and "can't be sent yet" in failed and not enabled,
              f"no line next to the button while the token can't be fetched: {failed!r}")
        button = driver.find_element(By.CSS_SELECTOR, 'input[type="submit"]')
        WebDriverWait(driver, 20, poll_frequency=0.1).until(lambda d: button.is_enabled())
        line = driver.find_element(By.CSS_SELECTOR, "form span[role=status]").text
        Check(line == "", f"the line stays once the form is ready: {line!r}")
        page = self.Send("after a failed fetch", "Hello again")
        self.Expect(site, page, "after a failed fetch", True)

    def TwoForms(self):
        site = self.Site("two-forms", ["--modern", "--honeypot"])
        other = self.Generate(site, "support.php", ["--modern", "--honeypot", "--max-links", "3"])
        pages = [self.Page(site, "two.html", site.snippet, other),
                 self.Page(site, "twice.html", site.snippet, site.snippet)]
        try:
            report = page_checks.Vnu(pages[:1])
        except page_checks.Missing as e:
            raise Skipped(str(e))
        duplicates = [e for e in report[pages[0]]["errors"] if "Duplicate ID" in e]
        Check(not duplicates, f"two builds on one page: {duplicates}")
        for page in ("two.html", "twice.html"):
            for form in (1, 0):
                self.Open(site, page, forms=2)
                subject = f"{page}, form {form + 1}"
                self.Expect(site, self.Send(subject, "Which form am I?", form=form), subject, True)

    def PastedTwiceIds(self):
        # Once the script ran, no id is on the page twice, and each label
        # of the second copy focuses the second copy's field.
        from selenium.webdriver.common.by import By
        site = self.Site("pasted-twice", ["--modern", "--honeypot", "--max-links", "0"])
        self.Page(site, "twice.html", site.snippet, site.snippet)
        driver = self.Open(site, "twice.html", forms=2)
        ids = driver.execute_script(
            "return Array.prototype.map.call(document.querySelectorAll('[id]'),"
            " function (e) { return e.id; });")
        twice = sorted({i for i in ids if ids.count(i) > 1})
        Check(ids and not twice, f"ids on the page twice: {twice}")
        for form in (0, 1):
            element = driver.find_elements(By.TAG_NAME, "form")[form]
            for label in element.find_elements(By.CSS_SELECTOR, "label[for]"):
                target = driver.execute_script(
                    "var t = document.getElementById(arguments[0].htmlFor);"
                    " return t && t.closest('form') === arguments[1];", label, element)
                Check(target, f"form {form + 1}: the label for {label.get_attribute('for')!r} "
                      "names no field of its own form")
        label = driver.find_elements(By.TAG_NAME, "form")[1].find_element(
            By.CSS_SELECTOR, "label[for]")
        label.click()
        inside = driver.execute_script(
            "return document.activeElement.closest('form') === document.forms[1];")
        Check(inside, "a label of the second copy focuses another form's field")
        page = self.Send("second copy after the ids", "Hello from the second form", form=1)
        self.Expect(site, page, "second copy after the ids", True)

    def OtherNames(self):
        # The site is given under one name and the visitor opens the page
        # under another. The other scheme and the name with or without
        # "www." are the same site and mail; a name not listed gets the
        # error page naming the form's site, never "sent" with nothing
        # mailed. Chromium takes localhost and *.localhost for loopback.
        # [--site, the name the page is opened under, mailed]
        table = [
            ("http://127.0.0.1:@PORT@", "localhost", False),
            ("http://127.0.0.1:@PORT@", "127.0.0.1", True),
            ("https://localhost:@PORT@", "localhost", True),
            ("http://www.localhost:@PORT@", "localhost", True),
            ("http://localhost:@PORT@", "www.localhost", True),
        ]
        for n, (listed, host, mailed) in enumerate(table):
            site = self.Site(f"names-{n}", ["--site", listed])
            listed = listed.replace("@PORT@", str(site.port))
            subject = f"--site {listed}, opened as {host}"
            self.Visit(site, f"http://{host}:{site.port}/contact.html")
            page = self.Send(subject, "Which name am I under?")
            self.Expect(site, page, subject, mailed)
            Check(mailed or ("This form belongs to " + listed) in page,
                  f"{subject}: the error page does not name the form's site: {page[:800]!r}")

    def Visit(self, site, url):
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import WebDriverWait
        driver = self.Browser()
        driver.get(url)
        WebDriverWait(driver, 20, poll_frequency=0.1).until(
            lambda d: d.find_element(By.CSS_SELECTOR, 'input[type="submit"]').is_enabled())

    # A page that allows only its own site's scripts, and a script of its
    # own in the head that counts what the policy blocked.
    CSP_HEAD = (b'<!DOCTYPE html>\n<html>\n<head>\n<meta charset="utf-8">\n'
                b'<meta http-equiv="Content-Security-Policy" content="script-src \'self\'">\n'
                b'<title>Contact us</title>\n<script src="watch.js"></script>\n</head>\n<body>\n')
    WATCH = (b"window.blocked = 0; document.addEventListener('securitypolicyviolation',"
             b" function () { window.blocked++; });\n")

    def CspPage(self, site):
        with open(os.path.join(site.docroot, "watch.js"), "wb") as f:
            f.write(self.WATCH)
        with open(os.path.join(site.docroot, "csp.html"), "wb") as f:
            f.write(self.CSP_HEAD + site.snippet + CONTACT_PAGE_TAIL)

    def ContentSecurityPolicy(self):
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import WebDriverWait
        # With the script in a file beside the handler, the page sends.
        site = self.Site("csp-file", ["--script-file", "contact-form.js"])
        Check(b"<script src=\"contact-form.js\"></script>" in site.snippet and
              os.path.exists(os.path.join(site.docroot, "contact-form.js")),
              f"no script file loaded by the snippet: {site.snippet[-300:]!r}")
        self.CspPage(site)
        self.Visit(site, site.origin + "/csp.html")
        driver = self.Browser()
        line = driver.find_element(By.CSS_SELECTOR, "form .mailvane-script-line")
        Check(line.text == "", f"the line stays once the form is ready: {line.text!r}")
        Check(driver.execute_script("return window.blocked;") == 0, "the policy blocked a script")
        page = self.Send("sent under a CSP", "The script came from a file.")
        self.Expect(site, page, "sent under a CSP", True)
        # The script in the snippet is blocked: the line by the button
        # stays in view and says what to do.
        site = self.Site("csp-inline", [])
        self.CspPage(site)
        driver.get(site.origin + "/csp.html")
        WebDriverWait(driver, 20, poll_frequency=0.1).until(
            lambda d: d.execute_script("return document.readyState === 'complete'"
                                       " && window.blocked > 0;"))
        line = driver.find_element(By.CSS_SELECTOR, "form .mailvane-script-line")
        button = driver.find_element(By.CSS_SELECTOR, 'input[type="submit"]')
        Check(line.is_displayed() and "needs JavaScript" in line.text and
              "reload the page" in line.text and not button.is_enabled(),
              f"a blocked script leaves no line in view: {line.text!r}, "
              f"button enabled {button.is_enabled()}")
        box = driver.execute_script("var r = arguments[0].getBoundingClientRect();"
                                    " return [r.width, r.height, r.top];", line)
        Check(box[0] > 0 and box[1] > 0 and 0 <= box[2] < driver.execute_script(
            "return window.innerHeight;"), f"the line is not in view: {box}")

    CASES = ("Rebuild", "TooFast", "FailedFetch", "TwoForms", "PastedTwiceIds", "OtherNames",
             "ContentSecurityPolicy")


def main():
    args = common.GenAndScratch(__doc__.splitlines()[0])
    scratch = args.scratch
    shutil.rmtree(os.path.join(scratch, "cases"), ignore_errors=True)
    os.makedirs(scratch, exist_ok=True)
    cases = Cases(args.gen, scratch)
    failed = []
    try:
        for name in Cases.CASES:
            common.RunCase(name, getattr(cases, name), failed)
    except Skipped as e:
        # A case that failed before the skip still fails the run.
        print(f"SKIPPED: {e}")
        if failed:
            return 1
        return 77
    finally:
        try:
            for site in cases.sites:
                site.CheckNoPhpErrors()
        except CaseFailed as e:
            failed.append("PHP's log")
            print(f"FAIL  PHP's log: {e}")
        cases.Close()
    print(f"{len(Cases.CASES) - len(set(failed))} passed, {len(set(failed))} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
