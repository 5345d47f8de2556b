#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The owner's own form in a browser: every field type, a consent box, three languages.

For English, German and Arabic, mailvane-gen writes a --modern form with a
field of every type and a consent box linking to a privacy policy (the
German and Arabic ones also with a file input). PHP's
built-in server serves it; the snippet's page, the error page and the
confirmation page must have no Nu checker error and no axe violation in
Chromium. Then a visitor in Chromium fills in every field of the English
form with the keyboard and the mouse and sends it, and the mail must hold
every value, in form order.

Exit status: 0 when all is clean, 1 otherwise, 77 when mailvane-gen, PHP,
Java, the npm packages or Chromium are missing.
"""

import email
import email.policy
import os
import shutil
import sys
import urllib.parse

from mailvane_testing import common, page_checks
from mailvane_testing.common import CaseFailed, Check, Skipped
from mailvane_testing.robot_site import PHP_TROUBLE, RobotSite

FIELDS = [
    "--field", "text", "order_no", "Order number",
    "--field", "email", "copy_to", "Copy to",
    "--field", "tel", "phone", "Phone",
    "--field", "url", "website_url", "Your web site",
    "--field", "number", "quantity", "Quantity",
    "--field", "date", "day", "Preferred day",
    "--field", "textarea", "notes", "Notes",
    "--field", "select", "topic", "Topic",
    "--option", "topic", "Order", "--option", "topic", "Return & refund",
    "--field", "radio", "delivery", "Delivery",
    "--option", "delivery", "Post", "--option", "delivery", "Pick-up",
    "--field", "checkbox", "newsletter", "Newsletter",
    "--require", "name,email,order_no,topic",
]
CONSENT = {
    "en": "I agree that my details are kept to answer me.",
    "de": "Ich bin einverstanden, dass meine Angaben zur Beantwortung gespeichert werden.",
    "ar": "أوافق على حفظ بياناتي للرد عليّ.",
}
# What each language's error page and confirmation page must say.
SAYS = {
    "en": ("Order number: please fill this in.", "Email was sucesfully sent to: "),
    "de": ("Order number: Bitte füllen Sie dieses Feld aus.", "Die E-Mail wurde gesendet an: "),
    "ar": ("Order number: يُرجى ملء هذا الحقل.", "تم إرسال البريد إلى: "),
}
PAGE = """<!DOCTYPE html>
<html lang="{lang}"{dir}>
<head>
<meta charset="utf-8">
<title>Shop</title>
</head>
<body>
<main>
<h1>Shop</h1>
"""


def BuildArgs(language):
    # The German and Arabic forms also take files, so that the file input
    # and the line under it are checked in a language of each direction.
    files = [] if language == "en" else ["--attachments", "3"]
    return (["--modern", "--to", "shop@example.com", "--language", language,
             "--consent", CONSENT[language], "--consent-link", "/privacy.html"] + FIELDS + files)


def ValidFields():
    return {"order_no": "A-1001", "topic": "Order", "mailvane-consent": "yes"}


def Visit(driver, site):
    """A visitor fills in every field and sends; returns the answer's text."""
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import Select, WebDriverWait
    driver.get(site.origin + "/form.html")
    typed = {"name": "Ada Lovelace", "email": "ada@example.org", "subject": "My order",
             "order_no": "A-1001", "copy_to": "office@example.org", "phone": "+44 20 7946 0958",
             "website_url": "https://ada.example/", "quantity": "2.5",
             "message": "Please send it soon."}
    for name, value in typed.items():
        driver.find_element(By.NAME, name).send_keys(value)
    notes = driver.find_element(By.NAME, "notes")
    notes.send_keys("Ring twice.")
    notes.send_keys(Keys.ENTER)
    notes.send_keys("Leave it at the door.")
    # A date field takes keys in the order of the browser's locale, so its
    # value is given the way a picker gives it.
    day = driver.find_element(By.NAME, "day")
    driver.execute_script("arguments[0].value = '2026-03-31';"
                          "arguments[0].dispatchEvent(new Event('input', {bubbles: true}));", day)
    Check(day.get_attribute("value") == "2026-03-31", "the date field took no date")
    Select(driver.find_element(By.NAME, "topic")).select_by_visible_text("Return & refund")
    driver.find_element(By.CSS_SELECTOR, 'input[name="delivery"][value="Pick-up"]').click()
    driver.find_element(By.NAME, "newsletter").send_keys(Keys.SPACE)
    driver.find_element(By.NAME, "mailvane-consent").send_keys(Keys.SPACE)
    driver.execute_script("window.mailvaneFormPage = true;")
    driver.find_element(By.CSS_SELECTOR, 'input[type="submit"]').click()
    WebDriverWait(driver, 30, poll_frequency=0.1).until(
        lambda d: d.execute_script("return document.readyState === 'complete'"
                                   " && !window.mailvaneFormPage;"))
    return driver.find_element(By.TAG_NAME, "body").text


# A text area filled to its maxlength: Chromium counts each line break as
# one character and posts it as CR LF.
FULL_NOTES = "\n".join(["x" * 100] * 99) + "\n" + "y" * 1


def VisitFull(driver, site):
    """A visitor fills the text area to its maxlength and gives a web
    address with a Cyrillic host; returns the answer's text."""
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select, WebDriverWait
    driver.get(site.origin + "/form.html")
    for name, value in {"name": "Ada Lovelace", "email": "ada@example.org",
                        "subject": "Long notes", "message": "See the notes.",
                        "order_no": "A-1002", "website_url": "https://пример.рф/"}.items():
        driver.find_element(By.NAME, name).send_keys(value)
    notes = driver.find_element(By.NAME, "notes")
    driver.execute_script("arguments[0].value = arguments[1];"
                          "arguments[0].dispatchEvent(new Event('input', {bubbles: true}));",
                          notes, FULL_NOTES)
    Check(driver.execute_script("return arguments[0].value.length;", notes) == 10000,
          "the text area does not hold 10,000 characters")
    Check(driver.execute_script("return arguments[0].validity.valid;", notes),
          "Chromium itself refuses the full text area")
    Select(driver.find_element(By.NAME, "topic")).select_by_visible_text("Order")
    driver.find_element(By.NAME, "mailvane-consent").click()
    driver.execute_script("window.mailvaneFormPage = true;")
    driver.find_element(By.CSS_SELECTOR, 'input[type="submit"]').click()
    WebDriverWait(driver, 30, poll_frequency=0.1).until(
        lambda d: d.execute_script("return document.readyState === 'complete'"
                                   " && !window.mailvaneFormPage;"))
    return driver.find_element(By.TAG_NAME, "body").text


def CheckWebAddresses(site):
    """Posted straight: an address with a non-ASCII path is taken as it
    is, one with a blank inside is refused by name."""
    before = len(site.Mails())
    taken = site.Post("Wiki", extra=dict(ValidFields(),
                                         website_url="https://ru.wikipedia.org/wiki/Москва"))
    Check(b"Email was sucesfully sent to" in taken.page, "the Wikipedia address was refused")
    body = email.message_from_bytes(site.Mails()[-1].raw, policy=email.policy.default) \
        .get_content()
    Check("Your web site: https://ru.wikipedia.org/wiki/Москва" in body,
          f"the mail lacks the Wikipedia address:\n{body}")
    refused = site.Post("Blank", extra=dict(ValidFields(), website_url="https://exa mple.com"))
    Check("Your web site: a web address can't hold a blank".encode() in refused.page
          .replace(b"&#039;", b"'"),
          f"the blank is not named: {refused.page[:1500]!r}")
    Check(len(site.Mails()) == before + 1, "the address with a blank was mailed")


def main():
    args = common.GenAndScratch(__doc__.splitlines()[0])
    scratch = args.scratch
    shutil.rmtree(os.path.join(scratch, "cases"), ignore_errors=True)
    pages_dir = os.path.join(scratch, "cases", "pages")
    os.makedirs(pages_dir)
    sites = {}
    problems = []
    driver = service = None
    try:
        page_checks.VnuJar()
        page_checks.AxeSource()
        files = []
        urls = {}
        for language in ("en", "de", "ar"):
            site = RobotSite(os.path.join(scratch, "cases", language), args.gen,
                             BuildArgs(language)).Start()
            sites[language] = site
            head = PAGE.format(lang=language, dir=' dir="rtl"' if language == "ar" else "")
            form = os.path.join(site.docroot, "form.html")
            with open(form, "wb") as f:
                f.write(head.encode() + site.snippet + b"</main>\n</body>\n</html>\n")
            files.append(form)
            urls[form] = site.origin + "/form.html"
            refused_says, sent_says = SAYS[language]
            for name, answer, says in (
                    ("error", site.Post("Hello", extra={"topic": "Order"}), refused_says),
                    ("sent", site.Post("Hello", extra=ValidFields()), sent_says)):
                Check(not PHP_TROUBLE.search(answer.page), f"{language} {name}: PHP complained")
                Check(says.encode() in answer.page,
                      f"the {language} {name} page doesn't say {says!r}: {answer.page[:600]!r}")
                path = os.path.join(pages_dir, f"{name}-{language}.html")
                with open(path, "wb") as f:
                    f.write(answer.page)
                files.append(path)
            Check(len(site.Mails()) == 1, f"{language}: {len(site.Mails())} mails, not one")

        checked = page_checks.Vnu(files)
        driver, service = page_checks.StartChromium(scratch)
        axe = page_checks.AxeChecker(driver)
        print(f"{'page':40} {'Nu errors':>9} {'warnings':>9} {'axe violations':>15}")
        for path in files:
            driver.get(urls.get(path) or "file://" + urllib.parse.quote(path))
            violations = axe.Violations()
            result = checked[path]
            name = os.path.relpath(path, scratch)
            print(f"{name:40} {len(result['errors']):9} {len(result['warnings']):9} "
                  f"{len(violations):15}")
            if result["errors"] or violations:
                problems.append(f"{name}: {result['errors']} {violations}")
            for warning in result["warnings"]:
                print(f"    warning: {warning}")

        english = sites["en"]
        before = len(english.Mails())
        text = Visit(driver, english)
        Check("Email was sucesfully sent to: shop@example.com" in text,
              f"the visitor was not told the mail went: {text[:400]!r}")
        mails = english.Mails()
        Check(len(mails) == before + 1, "the visitor's mail did not arrive")
        body = email.message_from_bytes(mails[-1].raw, policy=email.policy.default) \
            .get_content().replace("\r\n", "\n")
        expected = ("E-mail: ada@example.org\n"
                    "Order number: A-1001\n"
                    "Copy to: office@example.org\n"
                    "Phone: +44 20 7946 0958\n"
                    "Your web site: https://ada.example/\n"
                    "Quantity: 2.5\n"
                    "Preferred day: 2026-03-31\n"
                    "Notes: Ring twice.\n  Leave it at the door.\n"
                    "Topic: Return & refund\n"
                    "Delivery: Pick-up\n"
                    "Newsletter: yes\n"
                    f"Consent: {CONSENT['en']}\n"
                    "Consent given: ")
        Check(expected in body, f"the mail lacks the visitor's values:\n{body}")
        print("visitor: every field sent, the mail holds every value")
        text = VisitFull(driver, english)
        Check("Email was sucesfully sent to: shop@example.com" in text,
              f"the full text area was refused: {text[:600]!r}")
        body = email.message_from_bytes(english.Mails()[-1].raw, policy=email.policy.default) \
            .get_content().replace("\r\n", "\n")
        Check("Notes: " + FULL_NOTES.replace("\n", "\n  ") + "\n" in body,
              "the mail lacks the full text area")
        Check("Your web site: https://xn--e1afmkfd.xn--p1ai/\n" in body,
              f"the Cyrillic address is not in the mail in its ASCII form:\n{body[:800]}")
        print("visitor: 10,000 characters with 99 line breaks and a Cyrillic address sent")
        CheckWebAddresses(english)
        print("web addresses: a Cyrillic path taken, a blank refused by name")
        for site in sites.values():
            site.CheckNoPhpErrors()
    except page_checks.Missing as e:
        print(f"SKIPPED: {e}")
        return 77
    except Skipped as e:
        print(f"SKIPPED: {e}")
        return 77
    except CaseFailed as e:
        problems.append(str(e))
    finally:
        if service is not None:
            page_checks.StopChromium(driver, service)
        for site in sites.values():
            site.Stop()
    for p in problems:
        print("FAILED:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
