#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The modern result pages and snippets under the Nu HTML checker and axe-core.

mailvane-gen writes a --modern script for each set of options; PHP's server
answers a complete post (the confirmation page), an empty one (the error
page) and, with a limit of one an hour, a second post (the confirmation
page saying the mail wasn't sent); a build taking files answers a post
with files and one with a refused file. Each page is saved as it came and
checked by the Nu checker (vnu-jar) and by axe-core in Chromium, as is a
page holding each --modern snippet, loaded from the same server so its
script runs. Every one must have no error and no violation. The classic
build must still answer with its classic markup.

Exit status: 0 when all is clean, 1 otherwise, 77 when mailvane-gen, PHP,
Java, the npm packages or Chromium are missing.
"""

import itertools
import os
import shutil
import sys
import urllib.parse

from mailvane_testing import common, page_checks
from mailvane_testing.common import CaseFailed, Check, Skipped
from mailvane_testing.robot_site import PHP_TROUBLE, RobotSite

PAGE_HEAD = b"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Contact us</title>
</head>
<body>
<main>
<h1>Contact us</h1>
"""
PAGE_TAIL = b"""</main>
</body>
</html>
"""
CHOICE = ["--choice", "--recipient", "Sales", "sales@example.com",
          "--recipient", "Support", "help@example.com"]


def SnippetVariants():
    """Every --modern snippet: mode, --utf8, --honeypot, --min-seconds; and
    the file input of --attachments."""
    for choice, utf8, honeypot, token in itertools.product((False, True), repeat=4):
        args = ["--modern"] + (CHOICE if choice else ["--to", "owner@example.com"])
        args += ["--utf8"] if utf8 else []
        args += ["--honeypot"] if honeypot else []
        args += ["--min-seconds", "3"] if token else []
        name = "snippet-" + "-".join(n for n, on in (("choice", choice), ("utf8", utf8),
                                                     ("honeypot", honeypot),
                                                     ("token", token)) if on)
        yield name.rstrip("-") or "snippet", args
    # The file input, for several files and for one, with the other inputs.
    yield "snippet-files", ["--modern", "--to", "owner@example.com", "--attachments", "3"]
    yield "snippet-one-file-all", ["--modern"] + CHOICE + [
        "--utf8", "--honeypot", "--min-seconds", "3", "--attachments", "1",
        "--attachment-kb", "300", "--attachment-types", "pdf,png"]


def main():
    args = common.GenAndScratch(__doc__.splitlines()[0])
    scratch = args.scratch
    shutil.rmtree(os.path.join(scratch, "cases"), ignore_errors=True)
    pages_dir = os.path.join(scratch, "cases", "pages")
    os.makedirs(pages_dir)
    sites = []
    problems = []
    driver = service = None
    try:
        page_checks.VnuJar()
        page_checks.AxeSource()
        files = []  # result pages saved from the server
        urls = {}  # snippet pages, loaded from their server

        def Serve(name, gen_args):
            site = RobotSite(os.path.join(scratch, "cases", name), args.gen, gen_args)
            sites.append(site)
            return site.Start()

        def Save(name, answer):
            Check(not PHP_TROUBLE.search(answer.page), f"{name}: PHP printed a message")
            path = os.path.join(pages_dir, name + ".html")
            with open(path, "wb") as f:
                f.write(answer.page)
            files.append(path)
            return answer.page

        for utf8 in (False, True):
            label = "utf8" if utf8 else "default"
            site = Serve(f"pages-{label}", ["--modern", "--to", "owner@example.com",
                                            "--rate-limit", "1"] + (["--utf8"] if utf8 else []))
            sent = Save(f"confirmation-{label}", site.Post("Opening hours", "Zo\u00eb asks."
                                                           if utf8 else "Ada asks."))
            Check(b"Email was sucesfully sent to: owner@example.com" in sent,
                  f"the confirmation page lost its text: {sent[:300]!r}")
            limited = Save(f"not-sent-{label}", site.Post("Again"))
            Check(b"Email message wasn't sent" in limited, "the page over the limit lost its text")
            error = Save(f"error-{label}", site.Post("", ""))
            for text in (b"There was an error with processing the email.", b"Errors where:",
                         b"Subject feild is empty", b"Message feild is empty",
                         b"Email message wasn't sent"):
                Check(text in error, f"the error page lost {text!r}")
            hidden = Serve(f"pages-hidden-{label}", ["--modern", "--hide-address"] + CHOICE
                           + (["--utf8"] if utf8 else []))
            Save(f"confirmation-hidden-{label}", hidden.Post("Hidden", extra={"sendto": "Support"}))

        for name, gen_args in SnippetVariants():
            site = Serve(name, gen_args)
            with open(os.path.join(site.docroot, "form.html"), "wb") as f:
                f.write(PAGE_HEAD + site.snippet + PAGE_TAIL)
            urls[name] = site.origin + "/form.html"
            files.append(os.path.join(site.docroot, "form.html"))

        # A form taking files, and the error page naming a refused one.
        for utf8 in (False, True):
            label = "utf8" if utf8 else "default"
            site = Serve(f"pages-files-{label}", ["--modern", "--to", "owner@example.com",
                                                  "--attachments", "2", "--attachment-kb", "1"]
                         + (["--utf8"] if utf8 else []))
            refused = Save(f"error-file-{label}",
                           site.PostFiles([("<i>setup.pdf", b"MZ\x90\x00")]))
            Check(b"&quot;&lt;i&gt;setup.pdf&quot; is not a PDF file" in refused,
                  f"the error page does not name the refused file: {refused[:1500]!r}")
            Save(f"confirmation-files-{label}",
                 site.PostFiles([("scan.pdf", b"%PDF-1.4\n"), ("notes.txt", b"Notes")]))

        classic = Serve("classic", ["--to", "owner@example.com"])
        for answer in (classic.Post("Classic"), classic.Post("", "")):
            Check(answer.page.lstrip().startswith(b"<html>") and b"<center>" in answer.page
                  and b"<!DOCTYPE" not in answer.page,
                  f"the classic page is not the classic markup: {answer.page[:200]!r}")

        checked = page_checks.Vnu(files)
        driver, service = page_checks.StartChromium(scratch)
        axe = page_checks.AxeChecker(driver)
        print(f"{'page':40} {'Nu errors':>9} {'warnings':>9} {'axe violations':>15}")
        for path in files:
            name = os.path.basename(path)
            if name == "form.html":
                name = os.path.basename(os.path.dirname(os.path.dirname(path)))
                driver.get(urls[name])
            else:
                driver.get("file://" + urllib.parse.quote(path))
            violations = axe.Violations()
            result = checked[path]
            print(f"{name:40} {len(result['errors']):9} {len(result['warnings']):9} "
                  f"{len(violations):15}")
            if result["errors"] or violations:
                problems.append(f"{name}: {result['errors']} {violations}")
            for warning in result["warnings"]:
                print(f"    warning: {warning}")
        for site in sites:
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
        for site in sites:
            site.Stop()
    for p in problems:
        print("FAILED:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
