# SPDX-License-Identifier: MIT
"""Small pieces every part of the mail harness shares: the skip signal,
checks that raise with a readable message, free loopback ports, waiting,
ending a started process by its pid, and the command line of the suites that
build with mailvane-gen."""

import argparse
import os
import signal
import socket
import subprocess
import sys
import time
import traceback

SKIP_EXIT = 77


def GenAndScratch(description):
    """The --gen and --scratch arguments of a suite that builds with
    mailvane-gen, the scratch folder made absolute; exits as skipped when
    mailvane-gen is not built."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--gen", help="the mailvane-gen program")
    parser.add_argument("--scratch", required=True, help="a folder for the suite's files")
    args = parser.parse_args()
    if not args.gen or not os.access(args.gen, os.X_OK):
        print(f"SKIPPED: mailvane-gen is not built ({args.gen or 'no path given'})")
        sys.exit(SKIP_EXIT)
    args.scratch = os.path.abspath(args.scratch)
    return args


class Skipped(Exception):
    """A part the test needs is missing or won't start; the text says why."""


class CaseFailed(AssertionError):
    pass


def RunCase(name, case, failed, passes_through=()):
    """Runs one case of a suite, printing PASS, or FAIL with the reason
    (a traceback for an unexpected error) and adding `name` to `failed`.
    Skipped, and the kinds in `passes_through`, end the whole run."""
    try:
        case()
        print(f"PASS  {name}")
    except (Skipped, *passes_through):
        raise
    except CaseFailed as e:
        failed.append(name)
        print(f"FAIL  {name}: {e}")
    except Exception:
        failed.append(name)
        print(f"FAIL  {name}: unexpected error\n{traceback.format_exc()}")


def Check(condition, message):
    if not condition:
        raise CaseFailed(message)


def CheckEqual(actual, expected, what):
    if actual != expected:
        raise CaseFailed(f"{what}: expected {expected!r}, got {actual!r}")


def FreeLoopbackPort():
    """A port nothing listens on right now. Whoever uses it must still cope
    with losing a race for it (the servers here retry on another port)."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def ClosedLoopbackPort():
    """A loopback port where a connection is refused: bound, never listened
    on, and kept bound by the returned socket so no one else takes it."""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind(("127.0.0.1", 0))
    return s, s.getsockname()[1]


def WaitFor(predicate, timeout, step=0.02):
    """predicate()'s first true value, or None once timeout seconds passed."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(step)


def EndProcess(proc, name, grace=5):
    """Ends a process this harness started in its own session: its group by
    the process id, TERM first, then KILL."""
    if proc is None or proc.poll() is not None:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            pass
        try:
            proc.wait(timeout=grace)
            return
        except subprocess.TimeoutExpired:
            continue
    print(f"warning: {name} (pid {proc.pid}) did not end", file=sys.stderr)


def ReadText(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except FileNotFoundError:
        return ""


def PidsInSession(sid):
    """Processes whose session id is sid (the browser's helpers live there)."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                stat = f.read().decode("latin-1")
        except OSError:
            continue
        # Fields after the parenthesised command: state ppid pgrp session ...
        fields = stat[stat.rfind(")") + 2:].split()
        if len(fields) > 3 and int(fields[3]) == sid and int(entry) != sid:
            pids.append(int(entry))
    return pids
