#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks HTML pages with the Nu HTML checker and with axe-core in Chromium
(mailvane_testing.page_checks): prints, as JSON, for each page it is given
the number of errors and warnings the checker found and the axe
violations, and with --self-test first proves on its own fixtures that
both tools see a broken page.

Exit status as a program: 0 when every page was checked and is clean, 1
when one is not (or the self-test failed), 77 when Java, the npm packages
or Chromium are missing; the reason is printed.
"""

import argparse
import json
import os
import sys
import tempfile

from mailvane_testing.common import SKIP_EXIT
from mailvane_testing.page_checks import CheckPages, Missing

HERE = os.path.dirname(os.path.abspath(__file__))


def SelfTest(scratch):
    """Both tools on the fixtures: the modern page clean, the classic one not."""
    modern = os.path.join(HERE, "pages", "modern-answer.html")
    classic = os.path.join(HERE, "pages", "classic-answer.html")
    report = CheckPages([modern, classic], scratch)
    problems = []
    m, c = report[modern], report[classic]
    if (m["vnu_errors"], m["vnu_warnings"], m["axe_violations"]) != (0, 0, 0):
        problems.append(f"the modern fixture is not clean: {m['details']}")
    axe_rules = {d.split(" ")[0] for d in c["details"]["axe"]}
    for rule in ("html-has-lang", "color-contrast"):
        if rule not in axe_rules:
            problems.append(f"axe did not report {rule} on the classic fixture: {axe_rules}")
    if c["vnu_errors"] == 0 or c["vnu_warnings"] == 0:
        problems.append(f"the checker found nothing wrong with the classic fixture: {c}")
    print(json.dumps({"self-test": {os.path.basename(p): {k: v for k, v in r.items()
                                                             if k != "details"}
                                    for p, r in report.items()}}, indent=1))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pages", nargs="*", help="HTML files or http(s) URLs")
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("--scratch", help="a folder for the browser's profile")
    args = parser.parse_args()
    scratch = args.scratch or tempfile.mkdtemp(prefix="page-checks-")
    os.makedirs(scratch, exist_ok=True)
    try:
        problems = SelfTest(scratch) if args.self_test else []
        if args.pages:
            report = CheckPages(args.pages, scratch)
            print(json.dumps(report, indent=1))
            for page, r in report.items():
                if r["vnu_errors"] or r["axe_violations"]:
                    problems.append(f"{page}: {r['details']}")
    except Missing as e:
        print(f"SKIPPED: {e}")
        return SKIP_EXIT
    for p in problems:
        print("FAILED:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
