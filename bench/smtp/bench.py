#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Time per post of the generated script's SMTP delivery against PHPMailer.

Both handlers sit in one folder served by one `php -S` (the test CA trusted
through openssl.cafile) and send the same posted message through the same
private Exim: STARTTLS on the submission port, AUTH with the test account.
After a warm-up the posts alternate between the two, so load on the machine
falls on both alike; the figures are medians and means of the wall time of
each POST as the client sees it, and the ratios are generated / PHPMailer. Every post
must end in a delivered message, else the run fails.

The generated side comes from one of
  --gen PATH             mailvane-gen, run here with the live Exim port;
  --script PATH --smtp-port N
                         a script built beforehand with
                         --smtp localhost:N --smtp-security starttls
                         --smtp-user mailtest --smtp-password-file FILE
                         (FILE is given with --password-file);
without either only PHPMailer is timed and the reason is printed.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
from mailvane_testing.common import SKIP_EXIT, FreeLoopbackPort, Skipped  # noqa: E402
from mailvane_testing.mail import exim, php, tlsca  # noqa: E402

PHPMAILER = "/usr/share/php/libphp-phpmailer/autoload.php"
OWNER = "owner@example.com"
SENDER = "forms@example.com"
USER = "mailtest"
PASSWORD = "bench pass:word"
VISITOR = {
    "name": "Zoë Ünal",
    "email": "zoe@example.org",
    "subject": "Grüße aus Köln",
    "message": "Are you open on Sunday?\r\nStraße, café, naïve.\r\n" + "A line of text. " * 40,
}
SENT = "Email was sucesfully sent to: " + OWNER


def PhpLiteral(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


def WritePeer(docroot, port, password_file):
    with open(os.path.join(HERE, "phpmailer.php.in"), encoding="utf-8") as f:
        text = f.read()
    for key, value in (("HOST", PhpLiteral("localhost")), ("PORT", str(port)),
                       ("USER", PhpLiteral(USER)), ("PASSWORD_FILE", PhpLiteral(password_file)),
                       ("SENDER", PhpLiteral(SENDER)), ("TO", PhpLiteral(OWNER))):
        text = text.replace(f"@{key}@", value)
    with open(os.path.join(docroot, "phpmailer.php"), "w", encoding="utf-8") as f:
        f.write(text)


def Generate(gen, docroot, port, password_file):
    script = os.path.join(docroot, "generated.php")
    cmd = [gen, "--script", script, "--to", OWNER, "--sender", SENDER, "--utf8",
           "--smtp", f"localhost:{port}", "--smtp-security", "starttls",
           "--smtp-user", USER, "--smtp-password-file", password_file]
    done = subprocess.run(cmd, capture_output=True, timeout=60)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} exited {done.returncode}: "
                           + done.stderr.decode("utf-8", "replace"))


def TimedPost(server, path):
    answer = server.Post(path, VISITOR)
    if answer.status != 200 or SENT not in answer.text:
        raise RuntimeError(f"{path} did not send: {answer.status} {answer.text[:500]!r}\n"
                           f"PHP's log: {server.ErrorLog()[-2000:]}")
    return answer.seconds


def Median(values):
    return statistics.median(values) * 1000


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--gen", help="mailvane-gen, to build the script here")
    parser.add_argument("--script", help="a script built beforehand (see --smtp-port)")
    parser.add_argument("--smtp-port", type=int, help="the submission port --script was built for")
    parser.add_argument("--password-file", help="the password file --script was built for")
    parser.add_argument("--posts", type=int, default=200, help="timed posts per side")
    parser.add_argument("--warmup", type=int, default=10, help="untimed posts per side first")
    parser.add_argument("--target", type=float, default=1.0, help="ratio to stay under")
    parser.add_argument("--scratch", help="a folder for this run's files")
    args = parser.parse_args()
    if args.script and not args.smtp_port:
        parser.error("--script needs --smtp-port, the port it was built for")

    for need, package in ((PHPMAILER, "libphp-phpmailer"), (exim.EXIM, "exim4-daemon-heavy")):
        if not os.path.exists(need):
            print(f"SKIPPED: {need} is missing (Debian package {package})")
            return SKIP_EXIT
    folder = tempfile.mkdtemp(prefix="bench-smtp-", dir=args.scratch)
    mta = server = None
    try:
        ca = tlsca.TestCA(os.path.join(folder, "ca"))
        ports = (args.smtp_port, FreeLoopbackPort()) if args.smtp_port else None
        mta = exim.Exim(ca, user=USER, password=PASSWORD, ports=ports).Start()
        password_file = args.password_file or os.path.join(folder, "smtp-password")
        if not args.password_file:
            with open(password_file, "w") as f:
                f.write(PASSWORD + "\n")
            os.chmod(password_file, 0o600)
        docroot = os.path.join(folder, "www")
        os.makedirs(docroot)
        WritePeer(docroot, mta.submission_port, password_file)
        sides = ["phpmailer.php"]
        if args.gen:
            Generate(args.gen, docroot, mta.submission_port, password_file)
            sides.append("generated.php")
        elif args.script:
            shutil.copyfile(args.script, os.path.join(docroot, "generated.php"))
            sides.append("generated.php")
        else:
            print("the generated side is not timed: pass --gen or --script")
        server = php.PhpServer(docroot, folder, cafile=ca.cafile).Start()

        for _ in range(args.warmup):
            for side in sides:
                TimedPost(server, side)
        times = {side: [] for side in sides}
        for i in range(args.posts):
            # Alternating which goes first keeps a periodic load off one side.
            for side in (sides if i % 2 == 0 else sides[::-1]):
                times[side].append(TimedPost(server, side))
        expected = (args.warmup + args.posts) * len(sides)
        messages = mta.WaitForMessages(expected, timeout=120)
        delivered = len(messages)
        if delivered != expected:
            raise RuntimeError(f"{delivered} messages delivered of {expected} sent")
        for m in messages:
            if (m.protocol, m.authenticated, m.envelope_from) != ("esmtpsa", USER, SENDER):
                raise RuntimeError(f"not sent with TLS and AUTH by {SENDER}: "
                                   f"{m.protocol} {m.authenticated} {m.envelope_from}")
        diagnostics = server.Diagnostics()
        if diagnostics:
            raise RuntimeError("PHP diagnostics:\n" + "\n".join(diagnostics[:20]))

        print(f"{args.posts} posts each through Exim (STARTTLS, AUTH PLAIN/LOGIN), "
              f"{delivered} messages delivered")
        for side in sides:
            values = times[side]
            print(f"  {side:15} median {Median(values):7.2f} ms   "
                  f"mean {statistics.mean(values) * 1000:7.2f} ms   "
                  f"(min {min(values) * 1000:.2f}, max {max(values) * 1000:.2f})")
        if len(sides) == 2:
            ratio = statistics.median(times["generated.php"]) / statistics.median(times["phpmailer.php"])
            means = statistics.mean(times["generated.php"]) / statistics.mean(times["phpmailer.php"])
            verdict = "met" if ratio <= args.target else "missed"
            # Times that fall in two groups make the median jump between
            # them; the mean doesn't.
            print(f"  ratio generated / PHPMailer: {ratio:.3f}x of the medians, "
                  f"{means:.3f}x of the means (target <= {args.target:.2f}x: {verdict})")
        return 0
    except Skipped as e:
        print(f"SKIPPED: {e}")
        return SKIP_EXIT
    finally:
        if server:
            server.Stop()
        if mta:
            mta.Remove()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
