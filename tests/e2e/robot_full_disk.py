#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The hourly counters on a full disk: every visitor mailed, one log line each.

The test runs itself again under `unshare -m` (a mount namespace of its
own, as root), mounts a 64 kB tmpfs as the state folder there and fills it
to the last byte, then serves the generated script (--rate-limit 1) with
PHP's built-in server and posts from several addresses, twice each. No
counter can be written, so no post is refused: each is mailed, and each
leaves one line in the log saying the mail went without the limit. Then
the folder is made read-only and the same holds.

Exit status: 0 when every case passed, 1 when any failed, 77 when
mailvane-gen or PHP is missing, or no mount namespace can be made.
"""

import errno
import os
import shutil
import subprocess
import sys

from mailvane_testing import common
from mailvane_testing.common import CaseFailed, Check, Skipped
from mailvane_testing.robot_site import RobotSite

INSIDE = "MAILVANE_FULL_DISK_NAMESPACE"
VISITORS = ("127.0.0.61", "127.0.0.62", "127.0.0.63", "127.0.0.64")


def RunInNamespace(args):
    unshare = shutil.which("unshare")
    if unshare is None:
        print("SKIPPED: unshare (util-linux) is not installed")
        return 77
    probe = subprocess.run([unshare, "-m", "true"], capture_output=True)
    if probe.returncode != 0:
        print("SKIPPED: no mount namespace of our own can be made (unshare -m: "
              f"{probe.stderr.decode(errors='replace').strip()})")
        return 77
    env = dict(os.environ, **{INSIDE: "1"})
    return subprocess.run([unshare, "-m", "--propagation", "private", sys.executable,
                           os.path.abspath(__file__)] + args, env=env).returncode


def Fill(folder):
    """Writes into the folder until the disk takes no more byte."""
    with open(os.path.join(folder, "filler"), "wb", buffering=0) as f:
        while True:
            try:
                f.write(b"\0" * 512)
            except OSError as e:
                Check(e.errno == errno.ENOSPC, f"filling the tmpfs: {e}")
                break
    for size in (64, 16, 1):
        try:
            with open(os.path.join(folder, "filler"), "ab", buffering=0) as f:
                f.write(b"\0" * size)
        except OSError:
            pass


def PostEveryone(site, what):
    for round in (1, 2):
        for source in VISITORS:
            subject = f"{what}, {source}, post {round}"
            answer = site.Post(subject, source=source)
            Check(answer.status == 200 and answer.Says("Email was sucesfully sent"),
                  f"{subject}: status {answer.status}: {answer.page[:300]!r}")
            Check(site.Delivered(subject), f"{subject}: not mailed")
    with open(site.error_log, "rb") as f:
        lines = f.read().splitlines()
    wanted = 2 * len(VISITORS)
    Check(len(lines) == wanted and all(b"could not be kept" in line for line in lines),
          f"{what}: not one log line per post about the counters: {lines}")
    os.unlink(site.error_log)
    print(f"{what}: {wanted} posts, {wanted} mailed, {len(lines)} log lines")


def Inside(gen, scratch):
    state = os.path.join(scratch, "state")
    os.makedirs(state)
    mount = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0700", "tmpfs", state],
                           capture_output=True)
    if mount.returncode != 0:
        raise Skipped("a tmpfs can't be mounted in the mount namespace: "
                      + mount.stderr.decode(errors="replace").strip())
    site = RobotSite(os.path.join(scratch, "site"), gen,
                     ["--to", "owner@example.com", "--rate-limit", "1", "--state-dir", state])
    try:
        site.Start()
        Fill(state)
        PostEveryone(site, "full disk")
        subprocess.run(["mount", "-o", "remount,ro", state], check=True)
        PostEveryone(site, "read-only folder")
        site.CheckNoPhpErrors()
    finally:
        site.Stop()
        subprocess.run(["umount", state], capture_output=True)
    return 0


def main():
    args = common.GenAndScratch(__doc__.splitlines()[0])
    if os.environ.get(INSIDE) != "1":
        return RunInNamespace(sys.argv[1:])
    scratch = args.scratch
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    try:
        return Inside(args.gen, scratch)
    except Skipped as e:
        print(f"SKIPPED: {e}")
        return 77
    except CaseFailed as e:
        print(f"FAILED: {e}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
