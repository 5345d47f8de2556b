#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The hourly limit per visitor over IPv6 and behind proxies, in a network namespace of its own.

The test runs itself again under `unshare -n`, brings up lo there with two
/64 networks and a /48 routed to it as local (and non-local binding on, so
a client can post from any address in them), and serves the generated
script (--rate-limit 2) with PHP's built-in server on [::], which takes
IPv4 too, as IPv4-mapped addresses. Posts from thirty addresses of one /64
are one visitor; another /64 is another visitor; two IPv4 addresses are
two visitors, not one mapped /64; a hundred /64s of one /48 send 8 times
the limit in all. A second script trusts one proxy address: posts it
forwards count for the visitor its X-Forwarded-For or Forwarded header
names, while the same headers from any other address are ignored.

Exit status: 0 when every case passed, 1 when any failed, 77 when
mailvane-gen or PHP is missing or no network namespace can be made.
"""

import http.client
import os
import shlex
import shutil
import socket
import subprocess
import sys
import time
import urllib.parse

from mailvane_testing import common
from mailvane_testing.common import CaseFailed, Check
from mailvane_testing.robot_site import RobotSite
from mailvane_testing.site import PHP

INSIDE = "MAILVANE_IPV6_NAMESPACE"
LIMIT = 2
NETWORKS = ("2001:db8:1::", "2001:db8:2::")
# One customer's allocation, a hundred of its /64s posting.
ALLOCATION = "2001:db8:5:"
PROXY = "127.0.0.9"


def RunInNamespace(args):
    unshare = shutil.which("unshare")
    ip = shutil.which("ip") or "/usr/sbin/ip"
    if unshare is None or not os.access(ip, os.X_OK):
        print("SKIPPED: unshare or ip (util-linux, iproute2) is not installed")
        return 77
    probe = subprocess.run([unshare, "-n", "true"], capture_output=True)
    if probe.returncode != 0:
        print("SKIPPED: no network namespace of our own can be made (unshare -n: "
              f"{probe.stderr.decode(errors='replace').strip()})")
        return 77
    env = dict(os.environ, **{INSIDE: "1"})
    return subprocess.run([unshare, "-n", sys.executable, os.path.abspath(__file__)] + args,
                          env=env).returncode


def SetUpLoopback():
    ip = shutil.which("ip") or "/usr/sbin/ip"
    commands = [[ip, "link", "set", "lo", "up"]]
    for net in NETWORKS:
        commands.append([ip, "-6", "addr", "add", net + "1/64", "dev", "lo"])
        commands.append([ip, "-6", "route", "add", "local", net + "/64", "dev", "lo"])
    commands.append([ip, "-6", "route", "add", "local", ALLOCATION + ":/48", "dev", "lo"])
    for command in commands:
        run = subprocess.run(command, capture_output=True)
        Check(run.returncode == 0, f"{shlex.join(command)}: {run.stderr.decode(errors='replace')}")
    # The local routes deliver the whole /64 here; binding a client to one
    # of its addresses also needs this, in this namespace only.
    with open("/proc/sys/net/ipv6/ip_nonlocal_bind", "w") as f:
        f.write("1\n")


class Ipv6Site(RobotSite):
    """The site served on [::], so posts come from IPv6 and mapped IPv4."""

    def Start(self):
        with socket.socket(socket.AF_INET6) as s:
            s.bind(("::", 0))
            self.port = s.getsockname()[1]
        log_path = os.path.join(self.root, "php-server.log")
        self.server_log = open(log_path, "wb")
        self.proc = subprocess.Popen(
            [PHP, "-S", f"[::]:{self.port}", "-t", self.docroot,
             "-d", "sendmail_path=" + shlex.quote(self.sink), "-d", "date.timezone=UTC",
             "-d", "error_reporting=-1", "-d", "display_errors=1", "-d", "html_errors=0",
             "-d", "log_errors=1", "-d", "error_log=" + self.error_log],
            stdin=subprocess.DEVNULL, stdout=self.server_log, stderr=subprocess.STDOUT,
            start_new_session=True)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and self.proc.poll() is None:
            with open(log_path, "rb") as f:
                if b") started" in f.read():
                    return self
            time.sleep(0.05)
        raise CaseFailed("PHP's built-in server did not start on [::]")

    def PostFrom(self, source, subject, headers=None):
        family_host = "2001:db8:1::1" if ":" in source else "127.0.0.1"
        connection = http.client.HTTPConnection(family_host, self.port, timeout=30,
                                                source_address=(source, 0))
        body = urllib.parse.urlencode({"name": "Ada", "email": "ada@example.org",
                                       "subject": subject, "message": "Hello"}).encode()
        connection.request("POST", "/contact.php", body=body,
                           headers={"Content-Type": "application/x-www-form-urlencoded",
                                    **(headers or {})})
        answer = connection.getresponse()
        answer.read()
        connection.close()
        return answer.status


def RunTable(site, table, failures):
    """[what, (source, headers) of each post, posts delivered]; the first
    ones are delivered, the others get 429."""
    for what, posts, want in table:
        statuses = [site.PostFrom(source, f"{what} {n}", headers)
                    for n, (source, headers) in enumerate(posts)]
        got = sum(1 for n in range(len(posts)) if site.Delivered(f"{what} {n}"))
        expected = [200] * want + [429] * (len(posts) - want)
        if got != want or statuses != expected:
            failures.append(f"{what}: {got} delivered, statuses {statuses}; expected {want}")
        print(f"{what:40} {len(posts):3} posts  {got:3} delivered")
    try:
        site.CheckNoPhpErrors()
    except CaseFailed as e:
        failures.append(str(e))


def Plain(sources):
    return [(source, None) for source in sources]


def Inside(gen, scratch):
    SetUpLoopback()
    site = Ipv6Site(os.path.join(scratch, "site"), gen,
                    ["--to", "owner@example.com", "--rate-limit", str(LIMIT)])
    proxied = Ipv6Site(os.path.join(scratch, "proxied"), gen,
                       ["--to", "owner@example.com", "--rate-limit", str(LIMIT),
                        "--trusted-proxy", PROXY, "--trusted-proxy", "2001:db8:1::9/128"])
    failures = []
    try:
        site.Start()
        proxied.Start()
        RunTable(site, [
            ("thirty addresses of one /64",
             Plain(f"{NETWORKS[0]}{n:x}:{n * 37:x}:{n * 1009:x}" for n in range(2, 32)), LIMIT),
            ("another /64", Plain([NETWORKS[1] + "5", NETWORKS[1] + "6", NETWORKS[1] + "7"]),
             LIMIT),
            ("one IPv4 address, mapped", Plain(["127.0.0.2"] * 3), LIMIT),
            ("another IPv4 address", Plain(["127.0.0.3"]), 1),
            ("a hundred /64s of one /48", Plain(f"{ALLOCATION}{n:x}::1" for n in range(100)),
             8 * LIMIT),
        ], failures)
        forwarded = lambda value: {"X-Forwarded-For": value}
        RunTable(proxied, [
            ("one visitor through the proxy", [(PROXY, forwarded("203.0.113.1"))] * 3, LIMIT),
            ("another, with a forged entry first",
             [(PROXY, forwarded(f"198.51.100.{n}, 203.0.113.2")) for n in range(3)], LIMIT),
            ("a third, by Forwarded: for=",
             [(PROXY, {"Forwarded": 'for="[2001:db8:9::7]:4711";proto=https'})] * 3, LIMIT),
            ("through the IPv6 proxy",
             [("2001:db8:1::9", forwarded("203.0.113.4"))] * 3, LIMIT),
            ("the proxy without a header is itself", Plain([PROXY] * 3), LIMIT),
            ("headers from an untrusted address",
             [("127.0.0.10", forwarded(f"203.0.113.{10 + n}")) for n in range(3)], LIMIT),
        ], failures)
        RunTable(site, [
            ("headers without a trusted proxy",
             [("127.0.0.11", forwarded(f"203.0.113.{20 + n}")) for n in range(3)], LIMIT),
        ], failures)
    finally:
        site.Stop()
        proxied.Stop()
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


def main():
    args = common.GenAndScratch(__doc__.splitlines()[0])
    if os.environ.get(INSIDE) != "1":
        return RunInNamespace(sys.argv[1:])
    scratch = args.scratch
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    try:
        return Inside(args.gen, scratch)
    except CaseFailed as e:
        print(f"FAILED: {e}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
