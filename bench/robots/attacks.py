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

from mailvane_testing.robot_site import TOKEN_FIELD, RobotSite

SENT = b"Email was sucesfully sent"
SPAM_LINKS = "bit.ly/abc t.me/x cheap-pills.ru [url=http://spam.example]x[/url] ftp://spam.example/"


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
    print("(other: for a visitor, 1 when told \"sent\" and nothing was mailed; for the 429"
          " rows, how many got 429; for the 7 MiB message, the largest mail's bytes; for the"
          " spam folder, the bytes it holds)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
