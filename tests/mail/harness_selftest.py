#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Proof that the mail harness does what the mail tests rely on.

One group of cases per part, chosen with --group:
  exim     the private Exim: STARTTLS and TLS-on-connect ports, AUTH PLAIN
           and LOGIN, Maildir delivery, RCPT refusals, the log of AUTH;
  tls      the test CA: trusted names pass, another name and an unknown CA
           fail, for Python and for PHP with openssl.cafile;
  faults   the misbehaving servers;
  checker  the strict message checker on small faulty messages;
  spam     SpamAssassin's score of messages delivered through Exim.

Exit status: 0 when every case passed, 1 when one failed, 77 (SKIPPED) when
a part could not start; the reason is printed.
"""

import argparse
import base64
import email.utils
import os
import shutil
import smtplib
import socket
import ssl
import sys
import tempfile
import time
import traceback

from mailvane_testing.common import (SKIP_EXIT, CaseFailed, Check, CheckEqual,
                                     ClosedLoopbackPort, Skipped)
from mailvane_testing.form_posts import OWNER, SENDER
from mailvane_testing.mail import checker, exim, faults, php, spam, tlsca


def Message(subject="Opening hours", body="Are you open on Sunday?\r\n", extra=()):
    head = [f"From: Ada Lovelace <{SENDER}>", f"To: {OWNER}", f"Subject: {subject}",
            # Now, not a fixed day: SpamAssassin scores a Date hours off the
            # Received time, which would drift the score with the clock.
            "Date: " + email.utils.formatdate(usegmt=True),
            "Message-ID: <3f9a1c77e2@example.com>", "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=UTF-8",
            "Content-Transfer-Encoding: 7bit", *extra]
    return ("\r\n".join(head) + "\r\n\r\n" + body).encode("utf-8")


class Context:
    def __init__(self, scratch):
        self.scratch = scratch
        self._ca = None
        self.servers = []

    @property
    def ca(self):
        if self._ca is None:
            self._ca = tlsca.TestCA(os.path.join(self.scratch, "ca"))
        return self._ca

    def Exim(self, **options):
        server = exim.Exim(self.ca, **options)
        self.servers.append(server)
        return server.Start()

    def EndServers(self, keep):
        for server in self.servers:
            if keep:
                server.Stop()
                print(f"  kept {server.folder}")
            else:
                server.Remove()
        self.servers = []


def Login(client, server, mechanism):
    client.user, client.password = server.user, server.password
    code, text = client.auth(mechanism, getattr(client, "auth_" + mechanism.lower()),
                             initial_response_ok=(mechanism == "PLAIN"))
    CheckEqual(code, 235, f"AUTH {mechanism} answer ({text!r})")


# --------------------------------------------------------------------------
# exim


def CaseDeliveryByEachPortAndMechanism(ctx):
    server = ctx.Exim()
    # A line starting with a dot checks that the un-stuffing is Exim's.
    body = "first line\r\n.a line starting with a dot\r\n..two dots\r\nlast\r\n"
    sent = []
    for port, mechanism in (("submission", "PLAIN"), ("submission", "LOGIN"),
                            ("tls", "PLAIN"), ("tls", "LOGIN")):
        if port == "submission":
            client = smtplib.SMTP("localhost", server.submission_port, timeout=20)
            client.ehlo("client.localhost")
            Check("starttls" in client.esmtp_features, "STARTTLS not offered")
            Check("auth" not in client.esmtp_features, "AUTH offered before TLS")
            client.starttls(context=server.ClientContext())
        else:
            client = smtplib.SMTP_SSL("localhost", server.tls_port, timeout=20,
                                      context=server.ClientContext())
        client.ehlo("client.localhost")
        CheckEqual(sorted(client.esmtp_features.get("auth", "").split()),
                   ["LOGIN", "PLAIN"], "AUTH mechanisms over TLS")
        Login(client, server, mechanism)
        raw = Message(subject=f"{port} {mechanism}", body=body)
        client.sendmail(SENDER, [OWNER], raw)
        client.quit()
        sent.append(raw)
    got = server.WaitForMessages(len(sent))
    CheckEqual(sorted(m.submitted for m in got), sorted(sent), "messages as submitted")
    for m in got:
        CheckEqual((m.envelope_from, m.envelope_to, m.protocol, m.authenticated),
                   (SENDER, [OWNER], "esmtpsa", server.user), "envelope of " + m.path)
        subject = str(m.Parsed()["Subject"])
        Check(subject.split()[0] in ("submission", "tls"), f"Subject {subject!r}")
    events = server.AuthEvents()
    CheckEqual(sorted(l.split("AUTH attempt ")[1] for l in events),
               ["LOGIN", "LOGIN", "PLAIN", "PLAIN"], f"AUTH in the log: {events}")
    log = server.MainLog()
    for name in ("plain", "login"):
        CheckEqual(log.count(f"A={name}:{server.user} "), 2, f"A={name} lines in the log")


def CaseAuthAdvertisedByOption(ctx):
    for option, offered in ((False, False), (True, True)):
        server = ctx.Exim(auth_without_tls=option, starttls=False)
        client = smtplib.SMTP("127.0.0.1", server.submission_port, timeout=20)
        client.ehlo("client.localhost")
        CheckEqual("starttls" in client.esmtp_features, False, "STARTTLS offered")
        CheckEqual("auth" in client.esmtp_features, offered,
                   f"AUTH offered without TLS (auth_without_tls={option})")
        # An AUTH sent anyway shows in the log either way.
        token = base64.b64encode(f"\0{server.user}\0{server.password}".encode()).decode()
        code, _ = client.docmd("AUTH", "PLAIN " + token)
        CheckEqual(code, 235 if offered else 503, "AUTH without TLS")
        client.quit()
        events = server.AuthEvents()
        CheckEqual(len(events), 1, f"AUTH lines in the log: {events}")


def CaseWrongPasswordAndNoLogin(ctx):
    server = ctx.Exim()
    for mechanism in ("PLAIN", "LOGIN"):
        client = smtplib.SMTP_SSL("localhost", server.tls_port, timeout=20,
                                  context=server.ClientContext())
        client.ehlo("client.localhost")
        client.user, client.password = server.user, server.password + "x"
        try:
            client.auth(mechanism, getattr(client, "auth_" + mechanism.lower()),
                        initial_response_ok=(mechanism == "PLAIN"))
            raise CaseFailed(f"a wrong password was taken by AUTH {mechanism}")
        except smtplib.SMTPAuthenticationError as e:
            CheckEqual(e.smtp_code, 535, "answer to a wrong password")
        # Without a login, RCPT is refused.
        CheckEqual(client.docmd("MAIL", f"FROM:<{SENDER}>")[0], 250, "MAIL")
        CheckEqual(client.docmd("RCPT", f"TO:<{OWNER}>")[0], 530, "RCPT without AUTH")
        client.quit()
    failed = [l for l in server.AuthEvents() if "authenticator failed" in l]
    CheckEqual(len(failed), 2, "failed logins in the log")
    time.sleep(0.3)
    CheckEqual(server.Messages(), [], "messages delivered")


def CaseRcptRefusalsAndLongLines(ctx):
    server = ctx.Exim(defer_rcpt=["busy@example.com"], reject_rcpt=["gone@example.com"])
    client = smtplib.SMTP_SSL("localhost", server.tls_port, timeout=20,
                              context=server.ClientContext())
    client.ehlo("client.localhost")
    Login(client, server, "PLAIN")
    for rcpt, code in (("busy@example.com", 451), ("gone@example.com", 550),
                       (OWNER, 250)):
        client.rset()
        client.mail(SENDER)
        CheckEqual(client.rcpt(rcpt)[0], code, f"RCPT {rcpt}")
    # The last transaction (to OWNER) goes on: a 999-octet line is refused.
    code, _ = client.data(Message(body="x" * 999 + "\r\n"))
    CheckEqual(code, 550, "DATA with a 999-octet line")
    client.mail(SENDER)
    client.rcpt(OWNER)
    CheckEqual(client.data(Message(body="x" * 998 + "\r\n"))[0], 250,
               "DATA with a 998-octet line")
    client.quit()
    CheckEqual(len(server.WaitForMessages(1)), 1, "messages delivered")


def CaseEightBitMimeByOption(ctx):
    for option in (True, False):
        server = ctx.Exim(eight_bit_mime=option)
        client = smtplib.SMTP_SSL("localhost", server.tls_port, timeout=20,
                                  context=server.ClientContext())
        client.ehlo("client.localhost")
        CheckEqual("8bitmime" in client.esmtp_features, option, "8BITMIME offered")
        client.quit()


# --------------------------------------------------------------------------
# tls


PHP_TLS_PROBE = r"""<?php
// Opens a TLS connection the way a mail script would and prints the greeting
// or the failure.
[$_, $mode, $port, $name] = $argv;
$ctx = stream_context_create(['ssl' => ['peer_name' => $name]]);
set_error_handler(function ($no, $text) { echo "error: $text\n"; return true; });
$target = ($mode === 'tls' ? 'tls' : 'tcp') . "://127.0.0.1:$port";
$s = stream_socket_client($target, $errno, $errstr, 10, STREAM_CLIENT_CONNECT, $ctx);
if (!$s) { echo "failed: $errstr\n"; exit(0); }
$line = fgets($s);
if ($mode === 'starttls') {
    fwrite($s, "EHLO php.localhost\r\n");
    while (($l = fgets($s)) !== false && $l[3] === '-') {}
    fwrite($s, "STARTTLS\r\n");
    fgets($s);
    if (!stream_socket_enable_crypto($s, true, STREAM_CRYPTO_METHOD_TLS_CLIENT)) {
        echo "failed: handshake\n"; exit(0);
    }
    fwrite($s, "EHLO php.localhost\r\n");
    $line = fgets($s);
}
echo "answer: $line";
fwrite($s, "QUIT\r\n");
"""


def CaseCertificateNames(ctx):
    good = ctx.Exim()
    wrong = ctx.Exim(certificate=ctx.ca.wrong_name)
    trusting = ssl.create_default_context(cafile=ctx.ca.cafile)
    strangers = ssl.create_default_context(cafile=ctx.ca.wrong_name.cert)
    for server, context, name, verifies in (
            (good, trusting, "localhost", True),
            (good, trusting, "127.0.0.1", True),
            (good, trusting, "mail.example.com", False),
            (good, strangers, "localhost", False),
            (wrong, trusting, "localhost", False),
            (wrong, trusting, tlsca.WRONG_NAME, True)):
        try:
            with socket.create_connection(("127.0.0.1", server.tls_port), timeout=10) as raw:
                with context.wrap_socket(raw, server_hostname=name) as s:
                    CheckEqual(s.recv(4)[:3], b"220", "greeting")
            verified = True
        except ssl.SSLCertVerificationError:
            verified = False
        CheckEqual(verified, verifies, f"verification of {name} on {server.folder}")


def CasePhpTrustsTheCaThroughIni(ctx):
    php.CheckPhp()
    good = ctx.Exim()
    wrong = ctx.Exim(certificate=ctx.ca.wrong_name)
    probe = os.path.join(ctx.scratch, "probe.php")
    with open(probe, "w") as f:
        f.write(PHP_TLS_PROBE)
    for server, mode, cafile, name, expected in (
            (good, "tls", ctx.ca.cafile, "localhost", "answer: 220"),
            (good, "starttls", ctx.ca.cafile, "localhost", "answer: 250"),
            (good, "tls", None, "localhost", "failed"),
            (good, "starttls", None, "localhost", "failed"),
            (wrong, "tls", ctx.ca.cafile, "localhost", "failed"),
            (wrong, "starttls", ctx.ca.cafile, "localhost", "failed")):
        port = server.tls_port if mode == "tls" else server.submission_port
        # Without openssl.cafile PHP falls back to the system's store, which
        # doesn't know the test CA; SSL_CERT_FILE is cleared so it can't.
        env = {k: v for k, v in os.environ.items() if not k.startswith("SSL_CERT")}
        done = php.RunScript(probe, cafile=cafile, args=[mode, str(port), name], env=env)
        out = done.stdout.decode("utf-8", "replace")
        Check(out.splitlines()[-1].startswith(expected) if out else False,
              f"PHP {mode} to {server.folder} with cafile={cafile}: expected "
              f"{expected!r}, got {out!r} {done.stderr!r}")


# --------------------------------------------------------------------------
# faults


def CaseSilentServer(ctx):
    with faults.SilentServer() as server:
        started = time.monotonic()
        try:
            smtplib.SMTP("127.0.0.1", server.port, timeout=1)
            raise CaseFailed("a greeting came from the silent server")
        except (socket.timeout, smtplib.SMTPServerDisconnected):
            pass
        Check(time.monotonic() - started < 5, "the timeout did not end the wait")
        CheckEqual(server.connections, 1, "connections taken")


def CaseNothingListening(ctx):
    keeper, port = ClosedLoopbackPort()
    try:
        with socket.socket() as s:
            s.settimeout(5)
            CheckEqual(s.connect_ex(("127.0.0.1", port)) != 0, True, "connection refused")
    finally:
        keeper.close()


def SendThrough(server, security, raw, ca, timeout):
    context = ssl.create_default_context(cafile=ca.cafile)
    if security == "tls":
        client = smtplib.SMTP_SSL("localhost", server.port, timeout=timeout, context=context)
    else:
        client = smtplib.SMTP("localhost", server.port, timeout=timeout)
    try:
        client.ehlo("client.localhost")
        if security == "starttls":
            client.starttls(context=context)
            client.ehlo("client.localhost")
        client.login("someone", "their password")
        return client.sendmail(SENDER, [OWNER], raw)
    finally:
        try:
            client.quit()
        except (smtplib.SMTPException, OSError):
            pass


def CaseScriptedServerFaults(ctx):
    raw = Message(body="one\r\n.dotted\r\n")
    cut = ((smtplib.SMTPServerDisconnected, ConnectionError, ssl.SSLError), "")
    # smtplib reports its own timeout as a lost connection.
    stalled = ((smtplib.SMTPServerDisconnected,), "timed out")
    # (server options, (exceptions the client may see, a part of their text)
    # or None when it delivers, commands seen)
    cases = [
        (dict(security="starttls"), None,
         ["EHLO", "STARTTLS", "EHLO", "AUTH", "MAIL", "RCPT", "DATA", "QUIT"]),
        (dict(security="tls", multiline=True, dribble=True), None,
         ["EHLO", "AUTH", "MAIL", "RCPT", "DATA", "QUIT"]),
        (dict(security="starttls", cut_at="body"), cut,
         ["EHLO", "STARTTLS", "EHLO", "AUTH", "MAIL", "RCPT", "DATA"]),
        (dict(security="tls", cut_at="dot"), cut,
         ["EHLO", "AUTH", "MAIL", "RCPT", "DATA"]),
        (dict(security="tls", replies={"rcpt": "451 4.3.0 later"}),
         ((smtplib.SMTPRecipientsRefused,), "451"), ["EHLO", "AUTH", "MAIL", "RCPT", "RSET"]),
        (dict(security="tls", stall_at="mail"), stalled,
         ["EHLO", "AUTH", "MAIL"]),
    ]
    for options, error, commands in cases:
        server = faults.ScriptedSmtp(ctx.ca.server, **options).Start()
        try:
            try:
                SendThrough(server, options["security"], raw, ctx.ca,
                            2 if "stall_at" in options else 10)
                Check(error is None, f"{options}: no {error} came")
                CheckEqual(server.messages, [raw], f"{options}: DATA received")
            except (smtplib.SMTPException, OSError) as e:
                if error is None or not isinstance(e, error[0]) or error[1] not in str(e):
                    raise CaseFailed(f"{options}: {type(e).__name__}: {e}")
            CheckEqual(server.Commands()[:len(commands)], commands, f"{options}: commands")
            CheckEqual(server.logins, [("PLAIN", "someone")], f"{options}: logins")
        finally:
            server.Stop()


# --------------------------------------------------------------------------
# checker

QP_BODY = "Stra=C3=9Fe, caf=C3=A9.\r\n"
GOOD = {
    "subject": "Subject: =?UTF-8?B?R3LDvMOfZSBhdXMgS8O2bG4=?=",
    "from": "From: =?UTF-8?Q?Zo=C3=AB_=C3=9Cnal?= <forms@example.com>",
    "reply": "Reply-To: =?UTF-8?Q?Zo=C3=AB_=C3=9Cnal?= <zoe@example.org>",
    "date": "Date: Thu, 17 Dec 2026 06:00:00 +0000",
    "mid": "Message-ID: <5d1c0e9a77f3@example.com>",
    "mime": "MIME-Version: 1.0",
    "type": "Content-Type: text/plain; charset=UTF-8",
    "cte": "Content-Transfer-Encoding: quoted-printable",
}


def Built(body=None, eol=b"\r\n", **changes):
    if body is None:
        body = QP_BODY.replace("\r\n", eol.decode()).encode()
    fields = dict(GOOD, **changes)
    head = [v if isinstance(v, bytes) else v.encode() for v in fields.values() if v is not None]
    return eol.join([b"To: owner@example.com", *head]) + eol + eol + body


def CaseCheckerAcceptsAndDecodesGoodMail(ctx):
    for eol in (b"\r\n", b"\n"):
        mail = checker.MailCheck(Built(eol=eol))
        CheckEqual(mail.Problems(), [], "problems of a good message")
        CheckEqual(mail.Addresses("From"), [("Zoë Ünal", "forms@example.com")], "From")
        CheckEqual(mail.Addresses("Reply-To"), [("Zoë Ünal", "zoe@example.org")], "Reply-To")
        CheckEqual(mail.Subject(), "Grüße aus Köln", "Subject")
        CheckEqual(mail.Body(), "Straße, café.\n", "body")
        CheckEqual(mail.MessageIdDomain(), "example.com", "Message-ID domain")
    # Two encoded words in a display name: white space between them goes.
    split = checker.MailCheck(Built(**{"from": "From: =?UTF-8?Q?Zo=C3=AB?= =?UTF-8?Q?_=C3=9Cnal?= <forms@example.com>"}))
    CheckEqual(split.DisplayName("From"), "Zoë Ünal", "display name over two words")


def CaseCheckerFindsEachFault(ctx):
    long_subject = "Subject: " + " ".join(["word"] * 20)
    cases = [
        ("raw 8-bit subject", dict(subject="Subject: Grüße".encode()), "raw 8-bit octets"),
        ("no Date", dict(date=None), "0 Date fields"),
        ("two Dates", dict(date=GOOD["date"] + "\r\n" + GOOD["date"]), "2 Date fields"),
        ("ISO Date", dict(date="Date: 2026-12-17 06:00:00"), "Date not in RFC 5322 form"),
        ("no Message-ID", dict(mid=None), "0 Message-ID fields"),
        ("bare Message-ID", dict(mid="Message-ID: 5d1c0e9a77f3@example.com"),
         "Message-ID not of the form"),
        ("Message-ID without a domain", dict(mid="Message-ID: <5d1c0e9a77f3>"),
         "Message-ID not of the form"),
        ("no MIME-Version", dict(mime=None), "no MIME-Version"),
        ("no Content-Type", dict(type=None), "no Content-Type"),
        ("no charset", dict(type="Content-Type: text/plain"), "without a charset"),
        ("no CTE", dict(cte=None, body=b"plain\r\n"), "no Content-Transfer-Encoding"),
        ("8-bit body declared 7bit",
         dict(cte="Content-Transfer-Encoding: 7bit", body="Straße\r\n".encode()),
         "declared 7bit"),
        ("latin-1 body declared UTF-8",
         dict(cte="Content-Transfer-Encoding: 8bit", body="Straße\r\n".encode("latin-1")),
         "does not decode"),
        ("foldable header line", dict(subject=long_subject), "could be folded"),
        ("long encoded word",
         dict(subject="Subject: =?UTF-8?B?" + "QUJD" * 20 + "?="), "encoded word of"),
        ("body line over 998", dict(cte="Content-Transfer-Encoding: 8bit",
                                    body=b"y" * 999 + b"\r\n"), "body line 1 is 999"),
        ("mixed line breaks", dict(body=b"one\ntwo\r\n"), "mix CR LF and bare LF"),
        ("defect: bad base64", dict(cte="Content-Transfer-Encoding: base64", body=b"QUJD=x\r\n"),
         "Base64"),
    ]
    for name, changes, expected in cases:
        problems = checker.MailCheck(Built(**changes)).Problems()
        Check(any(expected in p for p in problems),
              f"{name}: {expected!r} not among {problems}")


# --------------------------------------------------------------------------
# spam


def CaseSpamScoresAfterExim(ctx):
    spam.CheckAvailable()
    server = ctx.Exim()
    bare = ("From: Ada Lovelace <forms@example.com>\r\nTo: owner@example.com\r\n"
            "Subject: Opening hours\r\n\r\nAre you open on Sunday?\r\n").encode()
    client = smtplib.SMTP_SSL("localhost", server.tls_port, timeout=20,
                              context=server.ClientContext())
    client.ehlo("client.localhost")
    Login(client, server, "PLAIN")
    for raw in (Message(), bare):
        client.sendmail(SENDER, [OWNER], raw)
    client.quit()
    # Deliveries run in parallel, so the Maildir's order is not the sending order.
    got = server.WaitForMessages(2)
    CheckEqual(len(got), 2, "messages delivered")
    complete, missing = sorted(got, key=lambda m: b"\r\nDate:" not in m.submitted)
    good = spam.Score(complete.raw, ctx.scratch)
    bad = spam.Score(missing.raw, ctx.scratch)
    trusted = spam.Score(complete.raw, ctx.scratch, trust_loopback=True)
    print(f"  complete message: {good}\n  no Date, no Message-ID: {bad}\n"
          f"  complete, loopback trusted: {trusted}")
    Check("ALL_TRUSTED" not in good.rules, f"ALL_TRUSTED counted: {good}")
    CheckEqual(round(trusted.score - trusted.rules.get("ALL_TRUSTED", 0), 1), good.score,
               "the score without ALL_TRUSTED")
    for rule in ("MISSING_DATE", "MISSING_MID"):
        Check(rule not in good.rules, f"{rule} on the complete message: {good}")
        Check(bad.rules.get(rule, 0) > 0, f"no {rule} on the bare message: {bad}")
    Check(bad.score >= good.score + 2.0, f"scores {good.score} and {bad.score}")
    CheckEqual(round(sum(bad.rules.values()), 1), round(bad.score, 1), "rule points add up")


GROUPS = {
    "exim": [CaseDeliveryByEachPortAndMechanism, CaseAuthAdvertisedByOption,
             CaseWrongPasswordAndNoLogin, CaseRcptRefusalsAndLongLines,
             CaseEightBitMimeByOption],
    "tls": [CaseCertificateNames, CasePhpTrustsTheCaThroughIni],
    "faults": [CaseSilentServer, CaseNothingListening, CaseScriptedServerFaults],
    "checker": [CaseCheckerAcceptsAndDecodesGoodMail, CaseCheckerFindsEachFault],
    "spam": [CaseSpamScoresAfterExim],
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--group", choices=sorted(GROUPS), action="append")
    parser.add_argument("--scratch", help="a folder for this run's files")
    args = parser.parse_args()
    if args.scratch:
        os.makedirs(args.scratch, exist_ok=True)
    run_dir = tempfile.mkdtemp(prefix="run-", dir=args.scratch)
    failed = skipped = passed = 0
    for group in args.group or sorted(GROUPS):
        for case in GROUPS[group]:
            ctx = Context(os.path.join(run_dir, case.__name__))
            os.makedirs(ctx.scratch)
            ok = False
            started = time.monotonic()
            try:
                case(ctx)
                ok = True
                passed += 1
                print(f"PASS {group}/{case.__name__} ({time.monotonic() - started:.1f} s)")
            except Skipped as e:
                skipped += 1
                print(f"SKIPPED {group}/{case.__name__}: {e}")
            except Exception:
                failed += 1
                print(f"FAIL {group}/{case.__name__}")
                traceback.print_exc(file=sys.stdout)
            finally:
                ctx.EndServers(keep=not ok)
    if not failed:
        shutil.rmtree(run_dir, ignore_errors=True)
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    if failed:
        return 1
    return SKIP_EXIT if skipped else 0


if __name__ == "__main__":
    sys.exit(main())
