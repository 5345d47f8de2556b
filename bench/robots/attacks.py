#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Robots and visitors against one mailvane-gen's script, as plain HTTP
posts from loopback addresses: a table of what was tried, how often, and
what came of it (mails that got through, visitors told "sent" for nothing,
bytes kept). Run it with two builds of mailvane-gen to compare them.

  PYTHONPATH=tests/support attacks.py MAILVANE_GEN SCRATCH
"""

import os
import shutil
import subprocess
import sys
import time

from mailvane_testing.common import CaseFailed
from mailvane_testing.robot_site import TOKEN_FIELD, RobotSite

SENT = b"Email was sucesfully sent"
SPAM_LINKS = "bit.ly/abc t.me/x cheap-pills.ru [url=http://spam.example]x[/url] ftp://spam.example/"
# What people write, with dots in it.
ORDINARY = ("I am a Node.js developer", "I attached invoice.pdf",
            "I called yesterday.Nobody answered", "St.Louis", "3.Stock", "config.yaml",
            "Version 2.4.1 broke it", "Meet at 10.30", "It costs 3.50", "e.g. and i.e. and etc.")
# Link forms mail programs make clickable.
LINK_FORMS = ("185.12.1.9/shop", "x.xn--p1ai", "spam\u3002ru", "spam\uff0eru", "spam\uff61ru",
              "cheap-pills.ru", "shop.\u0440\u0444")


def Folder(scratch, name):
    path = os.path.join(scratch, name)
    shutil.rmtree(path, ignore_errors=True)
    return path


def main():
    gen, scratch = sys.argv[1], os.path.abspath(sys.argv[2])
    os.makedirs(scratch, exist_ok=True)
    rows = []
    sites = []

    def Site(name, args):
        site = RobotSite(Folder(scratch, name), gen, ["--to", "owner@example.com"] + args)
        sites.append(site)
        return site.Start()

    def Told(site, answers):
        """How many were told "sent" while nothing was mailed."""
        return sum(1 for subject, answer in answers
                   if SENT in answer.page and not site.Delivered(subject))

    def Posts(site, texts, prefix, **kwargs):
        answers = [(f"{prefix} {n}", site.Post(f"{prefix} {n}", text, **kwargs))
                   for n, text in enumerate(texts)]
        return answers, sum(site.Delivered(subject) for subject, _ in answers)

    try:
        # A visitor whose page was loaded before the owner rebuilt.
        site = Site("rebuild", ["--min-seconds", "2"])
        token = site.FetchToken()
        subprocess.run([gen, "--script", site.script, "--to", "owner@example.com",
                        "--min-seconds", "2", "--max-links", "9"], capture_output=True, check=True)
        time.sleep(3)
        answer = site.Post("rebuilt", extra={TOKEN_FIELD: token})
        rows.append(("visitor: page open across a rebuild", 1, int(site.Delivered("rebuilt")),
                     int(SENT in answer.page and not site.Delivered("rebuilt"))))
        # A visitor who sends within --min-seconds.
        site = Site("too-fast", ["--min-seconds", "20"])
        answer = site.Post("too fast", extra={TOKEN_FIELD: site.FetchToken()})
        rows.append(("visitor: sends within --min-seconds", 1, int(site.Delivered("too fast")),
                     int(SENT in answer.page)))
        # The usual spam links, five in each post.
        site = Site("links", ["--max-links", "2"])
        for n in range(20):
            site.Post(f"links {n}", SPAM_LINKS)
        rows.append(("robot: 5 usual spam links a post, --max-links 2", 20,
                     sum(site.Delivered(f"links {n}") for n in range(20)), 0))
        # People's texts with dots, and a link to the owner's own site.
        site = Site("ordinary", ["--max-links", "0", "--site", "@ORIGIN@"])
        texts = ORDINARY + (f"see {site.origin}/prices.html",)
        answers, mailed = Posts(site, texts, "ordinary", headers={"Origin": site.origin})
        rows.append((f"visitor: {len(texts)} texts with dots, --max-links 0", len(texts), mailed,
                     Told(site, answers)))
        # The page opened under another name of the site.
        names = [("localhost", "http://localhost:@PORT@"),
                 ("www. of the bare name", "http://www.localhost:@PORT@"),
                 ("http where --site says https", "http://127.0.0.1:@PORT@")]
        for n, (what, origin) in enumerate(names):
            listed = "https://127.0.0.1:@PORT@" if what.startswith("http where") else \
                "http://localhost:@PORT@" if what.startswith("www") else "http://127.0.0.1:@PORT@"
            site = Site(f"names-{n}", ["--site", listed])
            origin = origin.replace("@PORT@", str(site.port))
            answers, mailed = Posts(site, ["Hello"], "name", headers={"Origin": origin})
            rows.append((f"visitor: page opened as {what}", 1, mailed, Told(site, answers)))
        # Link forms a mail program makes clickable, and fifty links with a
        # long run after them.
        site = Site("link-forms", ["--max-links", "0"])
        flood = " ".join(f"http://pills{i}.ru/" for i in range(50)) + " " + "x" * 25000
        _, mailed = Posts(site, LINK_FORMS + (flood,), "forms")
        rows.append((f"robot: {len(LINK_FORMS)} link forms + 50 links and a 25,000 run",
                     len(LINK_FORMS) + 1, mailed, 0))
        # A person told "too soon" five times, then the right post.
        site = Site("too-soon", ["--min-seconds", "5", "--rate-limit", "5"])
        now = time.time()
        for n in range(5):
            site.Post(f"soon {n}", extra={TOKEN_FIELD: site.Token(now)}, source="127.0.0.53")
        answer = site.Post("right", extra={TOKEN_FIELD: site.Token(now - 60)}, source="127.0.0.53")
        rows.append(("visitor: told too soon 5 times, then right", 1, int(site.Delivered("right")),
                     answer.status))
        # Ten visitors behind one reverse proxy, two posts each.
        try:
            site = Site("proxy", ["--rate-limit", "5", "--trusted-proxy", "127.0.0.9"])
            proxy = "trusted"
        except CaseFailed:
            site = Site("proxy", ["--rate-limit", "5"])
            proxy = "no option"
        statuses = [site.Post(f"proxied {v} {n}", source="127.0.0.9",
                              headers={"X-Forwarded-For": f"203.0.113.{v}"}).status
                    for v in range(10) for n in range(2)]
        rows.append((f"visitors: 10 behind one proxy ({proxy}), 2 each", 20,
                     sum(site.Delivered(f"proxied {v} {n}") for v in range(10) for n in range(2)),
                     statuses.count(429)))
        # A robot testing its methods against --rate-limit 3: 8 trapped
        # posts, then 8 that pass; the answers tell it which got through
        # when only the passing ones are counted.
        site = Site("learn", ["--rate-limit", "3", "--max-links", "1"])
        trapped = [site.Post(f"trapped {n}", "http://a.example http://b.example",
                             source="127.0.0.51").status for n in range(8)]
        passing = [site.Post(f"passing {n}", source="127.0.0.52").status for n in range(8)]
        rows.append(("robot: 8 trapped posts, answers 429", 8, 0, trapped.count(429)))
        rows.append(("robot: 8 passing posts, answers 429", 8,
                     sum(site.Delivered(f"passing {n}") for n in range(8)), passing.count(429)))
        # One 7 MiB field.
        site = Site("huge", [])
        site.Post("huge", "x" * (7 << 20))
        size = max([len(m.raw) for m in site.Mails()] or [0])
        rows.append(("robot: one 7 MiB message", 1, int(site.Delivered("huge")), size))
        # Ten 7 MiB honeypot posts into an archive.
        archive = Folder(scratch, "archive")
        os.makedirs(archive)
        site = Site("spam-folder", ["--honeypot", "--max-links", "9", "--archive", archive])
        for n in range(10):
            site.Post(f"trap {n}", "y" * (7 << 20), extra={"website": "z"})
        spam = os.path.join(archive, "spam")
        kept = sum(os.path.getsize(os.path.join(spam, e)) for e in os.listdir(spam)) \
            if os.path.isdir(spam) else 0
        rows.append(("robot: ten 7 MiB honeypot posts, spam/ bytes", 10, 0, kept))
    finally:
        for site in sites:
            site.Stop()
    print(f"{'what was tried':52} {'posts':>5} {'mailed':>6}  other")
    for what, posts, mailed, other in rows:
        print(f"{what:52} {posts:5} {mailed:6}  {other}")
    print("(other: for a visitor, how many were told \"sent\" and nothing was mailed; for the"
          " 429 rows and the proxy, how many got 429; after \"too soon\", the right post's"
          " status; for the 7 MiB message, the largest mail's bytes; for the spam folder, the"
          " bytes it holds)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
