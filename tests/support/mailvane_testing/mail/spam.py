# SPDX-License-Identifier: MIT
"""SpamAssassin's score for one message, offline and repeatable.

`spamassassin -t -L` with local tests only (no DNS lists, no network), the
rules that Debian's package ships in /usr/share/spamassassin (or newer ones
that sa-update left under /var/lib/spamassassin, which SpamAssassin prefers),
Bayes and its learning off, and a private home folder so no state carries
from one run to the next.

SpamAssassin always trusts 127.0.0.0/8, so a message that came through the
loopback Exim earns ALL_TRUSTED (-1.0), which no receiver on the internet
would give it. Its points are set to 0 unless `trust_loopback` is asked for.
"""

import glob
import os
import re
import shutil
import subprocess
import tempfile

from ..common import Skipped

SPAMASSASSIN = shutil.which("spamassassin") or "/usr/bin/spamassassin"
RULE_FOLDERS = ("/var/lib/spamassassin/*/updates_spamassassin_org",
                "/var/lib/spamassassin/*", "/usr/share/spamassassin")
SETTINGS = ("use_bayes 0", "bayes_auto_learn 0", "use_txrep 0", "use_auto_whitelist 0")


class SpamResult:
    def __init__(self, score, rules, report):
        self.score = score
        self.rules = rules  # rule name -> points
        self.report = report

    def __repr__(self):
        hits = ", ".join(f"{k}={v}" for k, v in sorted(self.rules.items()))
        return f"score {self.score} ({hits})"


def RulesFolder():
    """The folder of rules SpamAssassin will use, or None when there is none."""
    for pattern in RULE_FOLDERS:
        for folder in sorted(glob.glob(pattern)):
            if glob.glob(os.path.join(folder, "*.cf")):
                return folder
    return None


def CheckAvailable():
    """Raises Skipped, saying why, when SpamAssassin or its rules are missing."""
    if not os.access(SPAMASSASSIN, os.X_OK):
        raise Skipped("spamassassin is not installed (Debian package spamassassin)")
    if RulesFolder() is None:
        raise Skipped("SpamAssassin has no rules: neither the package's "
                      "/usr/share/spamassassin nor an sa-update folder holds *.cf files")


def Score(raw, parent=None, trust_loopback=False):
    """SpamResult for the message bytes `raw`."""
    CheckAvailable()
    home = tempfile.mkdtemp(prefix="spamassassin-", dir=parent)
    try:
        args = [SPAMASSASSIN, "-t", "-L", "-x"]
        for setting in SETTINGS + (() if trust_loopback else ("score ALL_TRUSTED 0",)):
            args += ["--cf", setting]
        env = dict(os.environ, HOME=home)
        done = subprocess.run(args, input=raw, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=env, timeout=120)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    out = done.stdout.decode("utf-8", "replace")
    m = re.search(r"^X-Spam-Status: .*?score=(-?[0-9.]+)", out, re.M)
    if done.returncode != 0 or not m:
        raise RuntimeError(f"spamassassin gave no score (exit {done.returncode}):\n"
                           + done.stderr.decode("utf-8", "replace")[-2000:])
    rules = {}
    table = out.split("---- ----------------------", 1)
    if len(table) == 2:
        for line in table[1].splitlines():
            hit = re.match(r"^\s*(-?\d+(?:\.\d+)?)\s+([A-Z0-9_]+)\b", line)
            if hit:
                rules[hit.group(2)] = float(hit.group(1))
    return SpamResult(float(m.group(1)), rules, out)
