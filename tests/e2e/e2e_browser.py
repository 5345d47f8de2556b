#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""End-to-end test of the generated contact form.

Each case runs mailvane-gen to make a handler script and a form snippet, puts
the snippet into an ordinary contact page, serves both with PHP's built-in web
server (its mail() handed to a capture script instead of sendmail), and then
fills in and sends the form in headless Chromium driven through chromedriver.
The page that comes back and the captured mail are checked.

Exit status: 0 when every case passed, 1 when any failed, 77 when a part the
test needs (mailvane-gen, PHP, Chromium, chromedriver) is missing or cannot
start; the reason is printed.
"""

import argparse
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

from mailvane_testing import common
from mailvane_testing.common import (SKIP_EXIT, CaseFailed, Check, CheckEqual, EndProcess,
                                     PidsInSession, Skipped)
from mailvane_testing.site import CONTACT_PAGE_HEAD, CONTACT_PAGE_TAIL, PHP, Site

# Debian's programs unless the environment names others.
CHROMIUM = os.environ.get("MAILVANE_E2E_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("MAILVANE_E2E_CHROMEDRIVER", "/usr/bin/chromedriver")
OVERALL_DEADLINE_S = 200


class DeadlineReached(Exception):
    pass


# --------------------------------------------------------------------------
# The harness shared by all cases: generator, browser, PHP.


class Harness:
    def __init__(self, gen, scratch, shots):
        self.gen = gen
        self.scratch = scratch
        self.shots = shots
        self.sites = []
        self.driver = None
        self.driver_pid = None
        self.browser_profile = None

    # -- parts -------------------------------------------------------------

    def CheckPhp(self):
        try:
            out = subprocess.run(
                [PHP, "-d", "date.timezone=UTC", "-r",
                 "echo PHP_VERSION, ' ', gethostbyaddr('127.0.0.1');"],
                capture_output=True, timeout=30)
        except (OSError, subprocess.TimeoutExpired) as e:
            raise Skipped(f"php cannot run: {e}")
        if out.returncode != 0:
            raise Skipped(f"php cannot run: it exited {out.returncode} "
                          + out.stderr.decode(errors="replace").strip())
        version, self.loopback_host = out.stdout.decode().split(" ", 1)
        print(f"php {version}; 127.0.0.1 resolves to {self.loopback_host}")

    def StartBrowser(self):
        for path in (CHROMIUM, CHROMEDRIVER):
            if not os.access(path, os.X_OK):
                raise Skipped(f"{path} is not installed")
        try:
            from selenium import webdriver
            from selenium.webdriver.chrome.service import Service
        except ImportError as e:
            raise Skipped(f"python3-selenium is not available: {e}")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        self.browser_profile = tempfile.mkdtemp(prefix="profile-",
                                                dir=self.scratch)
        for arg in ("--headless", "--no-sandbox", "--disable-gpu",
                    "--disable-quic", "--no-first-run",
                    "--disable-background-networking",
                    "--disable-component-update", "--disable-sync",
                    "--disable-dev-shm-usage", "--window-size=820,680",
                    "--user-data-dir=" + self.browser_profile):
            options.add_argument(arg)
        # Leave a dialog open so the test can see that one appeared.
        options.set_capability("unhandledPromptBehavior", "ignore")
        service = Service(CHROMEDRIVER,
                          log_path=os.path.join(self.scratch, "chromedriver.log"),
                          popen_kw={"start_new_session": True})
        try:
            self.driver = webdriver.Chrome(service=service, options=options)
        except Exception as e:  # any failure to bring the browser up
            proc = getattr(service, "process", None)
            if proc is not None:
                self.EndBrowserProcesses(proc.pid, proc)
            first_line = (str(e).strip().splitlines() or [type(e).__name__])[0]
            raise Skipped(f"Chromium/chromedriver did not start: {first_line}")
        self.driver_proc = service.process
        self.driver_pid = service.process.pid
        self.driver.set_page_load_timeout(30)

    def EndBrowserProcesses(self, pid, proc):
        helpers = PidsInSession(pid)
        EndProcess(proc, "chromedriver")
        for p in helpers + PidsInSession(pid):
            try:
                os.kill(p, signal.SIGKILL)
            except ProcessLookupError:
                pass

    def Close(self):
        for site in self.sites:
            site.Stop()
        if self.driver is not None:
            try:
                self.driver.quit()
            except Exception as e:
                print(f"warning: closing the browser: {e}", file=sys.stderr)
            self.EndBrowserProcesses(self.driver_pid, self.driver_proc)
            self.driver = None
        if self.browser_profile:
            shutil.rmtree(self.browser_profile, ignore_errors=True)

    # -- steps of a case ---------------------------------------------------

    def MakeSite(self, case_name, gen_args, script_name="contact.php",
                 sink="keep"):
        """Generates the files into a fresh site folder and serves it."""
        site = Site(os.path.join(self.scratch, "cases", case_name), sink)
        script = os.path.join(site.docroot, script_name)
        cmd = [self.gen, "--script", script] + gen_args
        run = subprocess.run(cmd, capture_output=True, timeout=30)
        Check(run.returncode == 0,
              f"mailvane-gen {shlex.join(cmd[1:])} exited {run.returncode}: "
              f"{run.stderr.decode(errors='replace')}")
        Check(os.path.isfile(script), f"mailvane-gen wrote no {script}")
        with open(os.path.join(site.root, "snippet.html"), "wb") as f:
            f.write(run.stdout)
        with open(os.path.join(site.docroot, "contact.html"), "wb") as f:
            f.write(CONTACT_PAGE_HEAD + run.stdout + CONTACT_PAGE_TAIL)
        self.sites.append(site)
        site.Start()
        return site

    def OpenContactPage(self, site):
        from selenium.webdriver.common.by import By
        self.driver.get(site.Url("contact.html"))
        Check(self.driver.find_elements(By.TAG_NAME, "h1")
              and self.driver.find_element(By.TAG_NAME, "h1").text == "Contact us",
              "the contact page did not load")

    def Fill(self, fields, sendto=None):
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import Select
        for name, value in fields.items():
            element = self.driver.find_element(By.NAME, name)
            element.clear()
            if value:
                element.send_keys(value)
        if sendto is not None:
            Select(self.driver.find_element(By.NAME, "sendto")) \
                .select_by_visible_text(sendto)

    def Send(self):
        """Clicks "send" and waits for the page the script answers with.

        Returns the page's visible text. Fails when a dialog opened."""
        from selenium.common.exceptions import (NoAlertPresentException,
                                                TimeoutException,
                                                UnexpectedAlertPresentException,
                                                WebDriverException)
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import WebDriverWait

        # The contact page carries a mark; the answer page is the first
        # complete document without it.
        self.driver.execute_script("window.mailvaneContactPage = true;")

        def Answered(driver):
            try:
                return driver.execute_script(
                    "return document.readyState === 'complete'"
                    " && !window.mailvaneContactPage;")
            except UnexpectedAlertPresentException:
                raise
            except WebDriverException:
                return False  # between the two documents

        self.driver.find_element(
            By.CSS_SELECTOR, 'input[type="submit"][value="send"]').click()
        try:
            WebDriverWait(self.driver, 30, poll_frequency=0.1).until(Answered)
            text = self.driver.find_element(By.TAG_NAME, "body").text
        except UnexpectedAlertPresentException:
            text = None
        except TimeoutException:
            raise CaseFailed("no answer page came within 30 s of clicking send")
        try:
            alert = self.driver.switch_to.alert
            message = alert.text
            alert.accept()
            raise CaseFailed(f"a dialog opened on the answer page: {message!r}")
        except NoAlertPresentException:
            pass
        Check(text is not None, "the answer page could not be read")
        return text

    def Screenshot(self, name):
        os.makedirs(self.shots, exist_ok=True)
        path = os.path.join(self.shots, name)
        Check(self.driver.save_screenshot(path), f"could not save {path}")

# --------------------------------------------------------------------------
# Expectations shared by the cases.


def ExpectedTimeStamps(first, last):
    """The script's "Time:" texts for every second in [first, last] (UTC)."""
    stamps = set()
    for t in range(first - 1, last + 2):
        tm = time.gmtime(t)
        hour = (tm.tm_hour % 12 or 12) - 2
        if hour <= 0:
            hour += 12
        stamps.add(f"{hour}:{tm.tm_min:02d}:{tm.tm_sec:02d} on "
                   f"{tm.tm_mday}/{tm.tm_mon:02d}/{tm.tm_year % 100:02d}")
    return stamps


def CheckConfirmation(text, address):
    Check(f"Email was sucesfully sent to: {address}" in text,
          f"the confirmation page does not name {address}:\n{text}")


def CheckErrorPage(text, empty_fields):
    listed = re.findall(r"(\w+) feild is empty", text)
    CheckEqual(listed, empty_fields, "fields the error page lists as empty")
    Check("There was an error with processing the email." in text,
          f"the error page lacks its heading:\n{text}")
    Check("Email message wasn't sent" in text,
          f"the error page does not say the mail wasn't sent:\n{text}")
    Check("sucesfully" not in text, f"the error page claims success:\n{text}")


def CheckMail(mail, to, subject, sender, fields, host, first, last):
    CheckEqual(mail.Header("To"), [to], "mail recipient")
    CheckEqual(mail.Header("Subject"), [subject], "mail subject")
    CheckEqual(mail.Header("From"), [sender], "mail sender header")
    body = mail.body_lines
    for line in (f"Message from: {fields['name']}",
                 f"Subject: {fields['subject']}",
                 f"E-mail: {fields['email']}",
                 "Message: "):
        Check(line in body, f"mail body lacks the line {line!r}:\n{mail.body}")
    start = body.index("Message: ") + 1
    message_lines = fields["message"].split("\n")
    CheckEqual(body[start:start + len(message_lines)], message_lines,
               "message lines in the mail body")
    CheckEqual([l for l in body if l.startswith("Host: ")],
               [f"Host: 127.0.0.1.{host}"], "host line of the mail body")
    stamps = [l[len("Time: "):] for l in body if l.startswith("Time: ")]
    CheckEqual(len(stamps), 1, "number of time lines in the mail body")
    Check(stamps[0] in ExpectedTimeStamps(first, last),
          f"time line {stamps[0]!r} is not the sending time "
          f"(one of {sorted(ExpectedTimeStamps(first, last))})")


# --------------------------------------------------------------------------
# The cases.

VISITOR = {
    "name": "Ada Lovelace",
    "email": "ada@example.org",
    "subject": "Opening hours",
    "message": "Are you open on Sunday?\nI would like to visit.",
}


def CaseSingleAddressAllRequired(h):
    site = h.MakeSite("single", ["--to", "owner@example.com",
                                 "--require", "name,email,subject,message",
                                 "--prefix", '[shop "$EU"]'])
    h.OpenContactPage(site)
    h.Fill(VISITOR)
    first = int(time.time())
    text = h.Send()
    last = int(time.time())
    CheckConfirmation(text, "owner@example.com")
    for shown in ("Subject: Opening hours", "From: ada@example.org",
                  "Are you open on Sunday?"):
        Check(shown in text, f"the confirmation page does not show {shown!r}")
    mails = site.Mails()
    CheckEqual(len(mails), 1, "number of mails sent")
    CheckMail(mails[0], "owner@example.com", '[shop "$EU"] Opening hours',
              '"Ada Lovelace" <owner@example.com>', VISITOR, h.loopback_host,
              first, last)
    CheckEqual(mails[0].Header("Reply-To"), ['"Ada Lovelace" <ada@example.org>'], "Reply-To")
    site.CheckNoPhpErrors()


CHOICE_RECIPIENTS = [
    ("Sales", "sales@example.com"),
    ("Support & Repairs <24h>", "support@example.com"),
    ('Accounts "EU" $Office', "accounts@example.com"),
]


def PickEach(h, site, offered, picks, shots=None):
    """Sends the form once per (visible name, address) pick, choosing the
    name by its visible text, and checks that the mail reached the address.
    `shots` names the screenshots of the first pick's contact and answer
    pages."""
    from selenium.webdriver.common.by import By
    for sent, (name, address) in enumerate(picks, start=1):
        h.OpenContactPage(site)
        options = [o.text for o in
                   h.driver.find_elements(By.CSS_SELECTOR, "select[name=sendto] option")]
        CheckEqual(options, offered, "names shown in the recipient list")
        h.Fill(VISITOR, sendto=name)
        if shots and sent == 1:
            h.Screenshot(shots[0])
        text = h.Send()
        if shots and sent == 1:
            h.Screenshot(shots[1])
        CheckConfirmation(text, address)
        mails = site.Mails()
        CheckEqual(len(mails), sent, "number of mails sent")
        CheckEqual(mails[-1].Header("To"), [address],
                   f"address reached by choosing {name!r}")
    site.CheckNoPhpErrors()


def ChoiceArgs(recipients):
    args = ["--choice"]
    for typed, address in recipients:
        args += ["--recipient", typed, address]
    return args


def CaseChoiceOfThree(h):
    site = h.MakeSite("choice", ChoiceArgs(CHOICE_RECIPIENTS))
    # The third, then the second: both hold characters HTML and PHP treat
    # specially, and the first would be reached by the fallback anyway.
    PickEach(h, site, [n for n, _ in CHOICE_RECIPIENTS],
             [CHOICE_RECIPIENTS[2], CHOICE_RECIPIENTS[1]],
             shots=("contact-page.png", "confirmation-page.png"))


# Names a browser posts differently from how they were typed (blanks
# trimmed and collapsed), and names PHP's loose comparison takes for one
# another ("1e1" for "10", "00" for "0"), each after its look-alike:
# (typed, address, the text the browser shows and posts).
TRICKY_RECIPIENTS = [
    ("Sales", "sales@example.com", "Sales"),
    ("  Dou  ble ", "double@example.com", "Dou ble"),
    ("Tab\t\tbed\n", "tab@example.com", "Tab bed"),
    ("10", "ten@example.com", "10"),
    ("1e1", "e1@example.com", "1e1"),
    ("0", "zero@example.com", "0"),
    ("00", "zeros@example.com", "00"),
]


def CaseBlankAndNumericNames(h):
    site = h.MakeSite("tricky-names",
                      ChoiceArgs([(t, a) for t, a, _ in TRICKY_RECIPIENTS]))
    # Every name but the first, which the fallback would reach anyway.
    PickEach(h, site, [s for _, _, s in TRICKY_RECIPIENTS],
             [(s, a) for _, a, s in TRICKY_RECIPIENTS[1:]])


def CaseRequiredFieldLeftEmpty(h):
    table = [
        # (site, --require, the field left empty, what the error page lists)
        ("empty-subject", "name,email,subject,message", "subject", ["Subject"]),
        ("empty-name", "name,message", "name", ["Name"]),
        ("empty-message", "email,message", "message", ["Message"]),
    ]
    for folder, require, left_empty, listed in table:
        site = h.MakeSite(folder, ["--to", "owner@example.com",
                                   "--require", require])
        h.OpenContactPage(site)
        fields = dict(VISITOR)
        fields[left_empty] = ""
        h.Fill(fields)
        text = h.Send()
        try:
            CheckErrorPage(text, listed)
            CheckEqual(len(site.Mails()), 0, "number of mails sent")
            site.CheckNoPhpErrors()
        except CaseFailed as e:
            raise CaseFailed(f"require {require}, {left_empty} empty: {e}")


def CaseScriptInMessage(h):
    from selenium.webdriver.common.by import By
    site = h.MakeSite("markup", ["--to", "owner@example.com"])
    h.OpenContactPage(site)
    fields = dict(VISITOR)
    fields["message"] = "<script>alert(1)</script>"
    fields["subject"] = "<b>bold</b> & more"
    h.Fill(fields)
    text = h.Send()  # fails when a dialog opened
    CheckConfirmation(text, "owner@example.com")
    Check("<script>alert(1)</script>" in text,
          f"the message is not shown as text:\n{text}")
    Check("<b>bold</b> & more" in text, f"the subject is not shown as text:\n{text}")
    CheckEqual(h.driver.find_elements(By.TAG_NAME, "script"), [],
               "script elements on the confirmation page")
    mails = site.Mails()
    CheckEqual(len(mails), 1, "number of mails sent")
    Check("<script>alert(1)</script>" in mails[0].body_lines,
          "the mail body does not hold the message as typed")
    site.CheckNoPhpErrors()


def CaseDeliveryFails(h):
    site = h.MakeSite("delivery-fails", ["--to", "owner@example.com"],
                      sink="fail")
    h.OpenContactPage(site)
    h.Fill(VISITOR)
    text = h.Send()
    CheckEqual(len(site.Mails()), 1, "delivery attempts")
    Check("sucesfully" not in text,
          f"the page claims success although delivery failed:\n{text}")
    Check("Email message wasn't sent" in text,
          f"the page does not say the mail wasn't sent:\n{text}")
    site.CheckNoPhpErrors(failed_sends=1)


def CaseScriptNameWithSpace(h):
    site = h.MakeSite("space", ["--to", "owner@example.com"],
                      script_name="my contact.php")
    h.OpenContactPage(site)
    h.Fill(VISITOR)
    text = h.Send()
    Check(h.driver.current_url.endswith("/my%20contact.php"),
          f"the form posted to {h.driver.current_url}")
    CheckConfirmation(text, "owner@example.com")
    CheckEqual(len(site.Mails()), 1, "number of mails sent")
    site.CheckNoPhpErrors()


def CaseLineBreaksInSenderRawPost(h):
    # A browser strips line breaks from text fields, a hand-made post does not.
    site = h.MakeSite("raw-post", ["--to", "owner@example.com"])
    data = urllib.parse.urlencode({
        "name": "Eve\r\nBcc: victim@example.net",
        "email": "eve@example.org\nCc: other@example.net",
        "subject": "hello", "message": "hi",
    }).encode()
    with urllib.request.urlopen(site.Url("contact.php"), data, timeout=30) as r:
        page = r.read().decode("latin-1")
    Check("Email was sucesfully sent to: owner@example.com" in page,
          f"the raw post was not sent:\n{page}")
    mails = site.Mails()
    CheckEqual(len(mails), 1, "number of mails sent")
    added = [l for l in mails[0].header_lines
             if re.match(r"(?i)(bcc|cc):", l)]
    CheckEqual(added, [], "header lines a visitor added")
    CheckEqual(mails[0].Header("From"),
               ['"EveBcc: victim@example.net" <owner@example.com>'],
               "sender header with the line breaks removed")
    CheckEqual(mails[0].Header("Reply-To"), [], "Reply-To of an address that is none")


def ServerSawPost(site):
    """Whether PHP's server logged a POST (it logs every request)."""
    site.server_log.flush()
    with open(os.path.join(site.root, "php-server.log"), "rb") as f:
        return b"POST" in f.read()


def CaseModernForm(h):
    import email
    import email.policy
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    site = h.MakeSite("modern", ["--to", "owner@example.com", "--modern",
                                 "--honeypot", "--utf8",
                                 "--require", "name,email,message"])
    h.OpenContactPage(site)
    d = h.driver

    # Every control has one label, tied to it by for/id.
    untied = d.execute_script("""
        return Array.from(document.querySelectorAll(
                'form input:not([type=submit]), form select, form textarea'))
            .filter(e => e.labels.length !== 1 || e.labels[0].htmlFor !== e.id
                         || e.labels[0].textContent.trim() === '')
            .map(e => e.name);""")
    CheckEqual(untied, [], "controls without a label tied to them")
    required = d.execute_script("""
        return Array.from(document.querySelectorAll('form [required]'))
            .map(e => e.name);""")
    CheckEqual(required, ["name", "email", "message"], "fields the browser requires")

    # The trap: off the screen, hidden from screen readers, not in the tab
    # order.
    trap = d.find_element(By.NAME, "website")
    box = d.execute_script("""
        const r = arguments[0].getBoundingClientRect();
        return [r.right, r.bottom,
                arguments[0].closest('[aria-hidden="true"]') !== null];""", trap)
    Check(box[0] <= 0 or box[1] <= 0, f"the trap field is on the screen: {box}")
    Check(box[2], "the trap field is not inside an aria-hidden wrapper")
    d.find_element(By.NAME, "name").click()
    reached = []
    for _ in range(8):
        reached.append(d.execute_script(
            "const e = document.activeElement; return e.name || e.value || e.tagName;"))
        if reached[-1] == "send":
            break
        d.switch_to.active_element.send_keys(Keys.TAB)
    CheckEqual(reached, ["name", "email", "subject", "message", "send"],
               "fields reached with Tab")

    # A required field left empty: the browser stops the post.
    fields = {"name": "", "email": "zoe@example.org",
              "subject": "Grüße aus Köln", "message": "Straße, café.\nΚαλημέρα, привет!"}
    h.Fill(fields)
    d.execute_script("window.mailvaneContactPage = true;")
    d.find_element(By.CSS_SELECTOR, 'input[type="submit"]').click()
    time.sleep(1.0)
    Check(d.execute_script("return window.mailvaneContactPage === true;"),
          "the browser left the page although a required field was empty")
    Check(d.execute_script(
        "return document.querySelector('[name=name]').validity.valueMissing;"),
        "the empty name is not reported as missing")
    Check(not ServerSawPost(site), "a request reached the server")
    CheckEqual(len(site.Mails()), 0, "mails sent")

    fields["name"] = "Zoë \"Q\" Núñez"
    h.Fill(fields)
    h.Screenshot("modern-form.png")
    text = h.Send()
    CheckConfirmation(text, "owner@example.com")
    mails = site.Mails()
    CheckEqual(len(mails), 1, "mails sent")
    msg = email.message_from_bytes(mails[0].raw, policy=email.policy.default)
    CheckEqual(msg.defects, [], "defects of the mail")
    CheckEqual(str(msg["Subject"]), "[webform] Grüße aus Köln", "decoded subject")
    CheckEqual([(a.display_name, a.addr_spec) for a in msg["From"].addresses],
               [(fields["name"], "owner@example.com")], "decoded From")
    CheckEqual([(a.display_name, a.addr_spec) for a in msg["Reply-To"].addresses],
               [(fields["name"], "zoe@example.org")], "decoded Reply-To")
    Check("Straße, café.\nΚαλημέρα, привет!" in msg.get_content().replace("\r\n", "\n"),
          "the decoded body lacks the message")

    # A robot that fills the trap is told it worked; nothing is sent.
    h.OpenContactPage(site)
    h.Fill(fields)
    d.execute_script("document.querySelector('[name=website]').value = 'http://spam.example';")
    CheckConfirmation(h.Send(), "owner@example.com")
    CheckEqual(len(site.Mails()), 1, "mails sent after the trap was filled")
    site.CheckNoPhpErrors()


def CaseThankYouPage(h):
    site = h.MakeSite("thank-you", ["--to", "owner@example.com",
                                    "--sender", "forms@example.com",
                                    "--thank-you", "/thanks.html"])
    with open(os.path.join(site.docroot, "thanks.html"), "w") as f:
        f.write("<!DOCTYPE html><title>Thanks</title><h1>Thank you</h1>\n")
    h.OpenContactPage(site)
    h.Fill(VISITOR)
    text = h.Send()
    CheckEqual(text.strip(), "Thank you", "the page after sending")
    Check(h.driver.current_url.endswith("/thanks.html"),
          f"the browser is at {h.driver.current_url}")
    mails = site.Mails()
    CheckEqual(len(mails), 1, "mails sent")
    CheckEqual(mails[0].Header("From"), ['"Ada Lovelace" <forms@example.com>'], "From")
    CheckEqual(mails[0].Header("Reply-To"), ['"Ada Lovelace" <ada@example.org>'], "Reply-To")
    site.CheckNoPhpErrors()


CASES = [
    ("single address, all four fields required", CaseSingleAddressAllRequired),
    ("choice of three recipients", CaseChoiceOfThree),
    ("names with blanks and numeric names", CaseBlankAndNumericNames),
    ("a required field left empty", CaseRequiredFieldLeftEmpty),
    ("markup in the message", CaseScriptInMessage),
    ("mail delivery fails", CaseDeliveryFails),
    ("script file name with a space", CaseScriptNameWithSpace),
    ("line breaks in a hand-made post", CaseLineBreaksInSenderRawPost),
    ("modern form with the spam trap, in UTF-8", CaseModernForm),
    ("thank-you page after sending", CaseThankYouPage),
]


def OnDeadline(signum, frame):
    if signum == signal.SIGALRM:
        raise DeadlineReached(f"the test ran longer than {OVERALL_DEADLINE_S} s")
    raise DeadlineReached(f"stopped by signal {signum}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--gen", help="path of the built mailvane-gen")
    parser.add_argument("--scratch", required=True,
                        help="folder for the sites, logs and screenshots")
    parser.add_argument("--screenshots",
                        help="folder for the screenshots (default SCRATCH/screenshots)")
    parser.add_argument("--only", help="run only cases whose title holds this")
    args = parser.parse_args()

    scratch = os.path.abspath(args.scratch)
    shutil.rmtree(os.path.join(scratch, "cases"), ignore_errors=True)
    os.makedirs(scratch, exist_ok=True)
    shots = os.path.abspath(args.screenshots or os.path.join(scratch, "screenshots"))

    signal.signal(signal.SIGALRM, OnDeadline)
    signal.signal(signal.SIGTERM, OnDeadline)
    signal.alarm(OVERALL_DEADLINE_S)
    harness = Harness(args.gen, scratch, shots)
    failures = []
    try:
        if not args.gen or not os.access(args.gen, os.X_OK):
            raise Skipped(f"mailvane-gen is not built ({args.gen or 'no path given'})")
        harness.CheckPhp()
        harness.StartBrowser()
        for title, case in CASES:
            if args.only and args.only not in title:
                continue
            try:
                common.RunCase(title, lambda: case(harness), failures, (DeadlineReached,))
            finally:
                for site in harness.sites:
                    site.Stop()
                harness.sites = []
    except Skipped as e:
        if failures:
            print(f"FAIL: {e}, after {len(failures)} failed case(s): "
                  + "; ".join(failures))
            return 1
        print(f"SKIPPED: {e}")
        return SKIP_EXIT
    except DeadlineReached as e:
        print(f"FAIL: {e}")
        return 1
    finally:
        signal.alarm(0)
        harness.Close()
    if failures:
        print(f"{len(failures)} case(s) failed: " + "; ".join(failures))
        return 1
    print(f"screenshots in {shots}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
