# SPDX-License-Identifier: MIT
"""A private Exim 4 instance on loopback, started and ended by the test.

Its configuration, spool, logs, pid file and Maildir live in a fresh folder
of its own, so any number of instances run side by side. It listens on two
free loopback ports: `submission_port` (plain, STARTTLS offered unless turned
off) and `tls_port` (TLS from the first byte). AUTH PLAIN and LOGIN check
one test account; every accepted message is delivered into a Maildir.

Exim keeps root privilege with `-C` only when root starts it (the configure
owner of Debian's build is root); then the daemon's children run as the Exim
user the package creates, which is why the folder is handed to that user.
Started by anyone else, Exim runs as the caller, and the configuration names
the caller as its user.
"""

import email.parser
import email.policy
import grp
import os
import pwd
import re
import shutil
import socket
import ssl
import subprocess
import tempfile
import time

from ..common import EndProcess, FreeLoopbackPort, ReadText, Skipped, WaitFor

EXIM = os.environ.get("MAILVANE_EXIM") or "/usr/sbin/exim4"
DEBIAN_EXIM_USER = "Debian-exim"
# The Received line the instance adds names this host, so the headers it
# prepends can be told from the message's own.
HOSTNAME = "exim-harness.localhost"
ADDED_FIELDS = ("return-path", "envelope-to", "delivery-date")


def _Quote(text):
    """A string for an Exim configuration line, inside double quotes."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$") + '"'


def _AddressList(addresses):
    return "<; " + " ; ".join(addresses)


class Delivered:
    """One message from the Maildir: `raw` as Exim wrote it (CR LF lines),
    `submitted` without the fields Exim put in front of it, the envelope as
    Exim saw it, and the protocol word of the Received line ("esmtpsa" is
    ESMTP with TLS and AUTH)."""

    def __init__(self, path, raw):
        self.path = path
        self.raw = raw
        self.envelope_from = None
        self.envelope_to = []
        self.protocol = None
        self.authenticated = None
        rest = raw
        received_seen = False
        while True:
            field, after = _FirstField(rest)
            if field is None:
                break
            name, _, value = field.partition(b":")
            key = name.decode("latin-1").strip().lower()
            text = re.sub(r"\s+", " ", value.decode("latin-1")).strip()
            if key == "return-path":
                self.envelope_from = text.strip("<>")
            elif key == "envelope-to":
                self.envelope_to = [a.strip() for a in text.split(",") if a.strip()]
            elif key == "received" and not received_seen and f"by {HOSTNAME} " in text:
                received_seen = True
                m = re.search(r" with (\S+)", text)
                self.protocol = m.group(1) if m else None
                m = re.search(r"\(auth=([^)]*)\)", text)
                self.authenticated = m.group(1) if m else None
            elif key not in ADDED_FIELDS:
                break
            rest = after
        self.submitted = rest

    def Parsed(self):
        return email.parser.BytesParser(policy=email.policy.default).parsebytes(self.raw)


def _FirstField(data):
    """(first header field with its folded lines, the rest), or (None, data)
    when data doesn't start with a field."""
    if not data or data[:1] in (b" ", b"\t", b"\r", b"\n"):
        return None, data
    end = 0
    while True:
        nl = data.find(b"\n", end)
        if nl < 0:
            return None, data
        end = nl + 1
        if data[end:end + 1] not in (b" ", b"\t"):
            return data[:end], data[end:]


class Exim:
    """Options:
    user, password -- the test account (any characters but line breaks);
    starttls -- offer STARTTLS on the submission port;
    auth_without_tls -- advertise AUTH on a connection without TLS too;
    require_auth -- refuse RCPT from a client that didn't log in;
    certificate -- a tlsca.Certificate (the CA's "localhost" one by default);
    defer_rcpt, reject_rcpt -- addresses RCPT answers with 451 / 550;
    eight_bit_mime -- advertise 8BITMIME;
    reject_long_lines -- refuse at DATA a message with a line over 998
    octets, as a strict relay does rather than bounce it later;
    ports -- (submission, tls) to listen on instead of free ones, for a
    client whose port was fixed beforehand;
    size_limit -- the largest message taken (Exim's message_size_limit,
    offered with EHLO as SIZE), instead of Exim's 50M.
    """

    def __init__(self, ca, *, user="mailtest", password="s3cret pa:ss\"w$rd",
                 starttls=True, auth_without_tls=False, require_auth=True,
                 certificate=None, defer_rcpt=(), reject_rcpt=(),
                 eight_bit_mime=True, reject_long_lines=True, ports=None, parent=None,
                 size_limit=None):
        if not os.access(EXIM, os.X_OK):
            raise Skipped(f"{EXIM} is not installed (Debian package exim4-daemon-heavy)")
        self.ca = ca
        self.user = user
        self.password = password
        self.starttls = starttls
        self.auth_without_tls = auth_without_tls
        self.require_auth = require_auth
        self.certificate = certificate or ca.server
        self.defer_rcpt = list(defer_rcpt)
        self.reject_rcpt = list(reject_rcpt)
        self.eight_bit_mime = eight_bit_mime
        self.reject_long_lines = reject_long_lines
        self.size_limit = size_limit
        self.ports = ports
        self.folder = tempfile.mkdtemp(prefix="exim-", dir=parent)
        self.spool = os.path.join(self.folder, "spool")
        self.logs = os.path.join(self.folder, "log")
        self.maildir = os.path.join(self.folder, "Maildir")
        self.config = os.path.join(self.folder, "exim.conf")
        self.pid_file = os.path.join(self.folder, "exim.pid")
        self.proc = None
        self.submission_port = None
        self.tls_port = None
        self._RunAs()

    def _RunAs(self):
        if os.geteuid() == 0:
            try:
                entry = pwd.getpwnam(DEBIAN_EXIM_USER)
            except KeyError:
                raise Skipped(f"the user {DEBIAN_EXIM_USER} that exim4-base creates is missing")
        else:
            entry = pwd.getpwuid(os.geteuid())
        self.uid, self.gid = entry.pw_uid, entry.pw_gid
        self.user_name = entry.pw_name
        self.group_name = grp.getgrgid(entry.pw_gid).gr_name

    # -- the configuration ---------------------------------------------------

    def _Files(self):
        for sub in (self.spool, self.logs, self.maildir):
            os.makedirs(sub, exist_ok=True)
        secrets = os.path.join(self.folder, "secrets")
        os.makedirs(secrets, exist_ok=True)
        # The account is read from files so no character of it needs quoting
        # in the configuration.
        for name, value in (("user", self.user), ("password", self.password),
                            ("cert.pem", None), ("key.pem", None)):
            path = os.path.join(secrets, name)
            if value is None:
                source = self.certificate.cert if name == "cert.pem" else self.certificate.key
                shutil.copyfile(source, path)
            else:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(value)
            os.chmod(path, 0o600)
        return secrets

    def _Configuration(self, secrets):
        s = lambda name: os.path.join(secrets, name)  # noqa: E731
        lines = [
            f"primary_hostname = {HOSTNAME}",
            f"exim_user = {self.user_name}",
            f"exim_group = {self.group_name}",
            f"spool_directory = {self.spool}",
            f"log_file_path = {self.logs}/%slog",
            f"pid_file_path = {self.pid_file}",
            "local_interfaces = <; 127.0.0.1",
            f"daemon_smtp_ports = {self.submission_port} : {self.tls_port}",
            f"tls_on_connect_ports = {self.tls_port}",
            # A port taken meanwhile ends the daemon at once (Start tries
            # other ports) instead of retrying the bind for minutes.
            "daemon_startup_retries = 0",
            f"tls_certificate = {s('cert.pem')}",
            f"tls_privatekey = {s('key.pem')}",
            "tls_advertise_hosts = " + ("*" if self.starttls else ""),
            "accept_8bitmime = " + ("true" if self.eight_bit_mime else "false"),
            # No look-ups of the client: no DNS, no ident call-back.
            "host_lookup =",
            "keep_environment =",
            "rfc1413_hosts =",
            "chunking_advertise_hosts =",
            "smtp_banner = $smtp_active_hostname ESMTP harness $tod_full",
            "received_header_text = Received: from $sender_rcvhost\\n\\t"
            "by $primary_hostname with $received_protocol"
            "${if def:authenticated_id { (auth=$authenticated_id)}}"
            "${if def:tls_in_ver { (tls=$tls_in_ver)}}"
            "\\n\\tid $message_exim_id",
            "log_selector = +smtp_connection +smtp_protocol_error "
            "+smtp_syntax_error +smtp_no_mail +incoming_port +received_recipients "
            "+tls_sni +smtp_confirmation",
        ] + ([f"message_size_limit = {self.size_limit}"] if self.size_limit else []) + [
            "acl_smtp_auth = acl_auth",
            "acl_smtp_rcpt = acl_rcpt",
            "acl_smtp_data = acl_data",
            "",
            "begin acl",
            "acl_auth:",
            # The mechanism only: the rest of the command may hold the password.
            "  warn logwrite = AUTH attempt ${uc:${extract{1}{ }{$smtp_command_argument}}}",
            "  accept",
            "acl_rcpt:",
        ]
        if self.defer_rcpt:
            lines += ["  defer message = 451 4.3.0 Mailbox busy, try again later",
                      f"        recipients = {_AddressList(self.defer_rcpt)}"]
        if self.reject_rcpt:
            lines += ["  deny message = 550 5.1.1 No such mailbox here",
                      f"        recipients = {_AddressList(self.reject_rcpt)}"]
        if self.require_auth:
            lines += ["  deny message = 530 5.7.0 Authentication required",
                      "       !authenticated = *"]
        lines += ["  accept", "acl_data:"]
        if self.reject_long_lines:
            lines += ["  deny message = 550 5.6.0 A line is over 998 octets",
                      "       condition = ${if >{$max_received_linelength}{998}}"]
        advertise = "" if self.auth_without_tls else \
            "  server_advertise_condition = ${if def:tls_in_cipher}"
        check = ("${if and {{eq{%s}{${readfile{" + s("user") + "}}}}"
                 "{eq{%s}{${readfile{" + s("password") + "}}}}}}")
        lines += [
            "  accept",
            "",
            "begin routers",
            "everyone:",
            "  driver = accept",
            "  transport = maildir",
            "",
            "begin transports",
            "maildir:",
            "  driver = appendfile",
            f"  directory = {self.maildir}",
            "  maildir_format",
            "  create_directory",
            "  use_crlf",
            "  return_path_add",
            "  envelope_to_add",
            f"  user = {self.user_name}",
            f"  group = {self.group_name}",
            "  mode = 0600",
            "",
            "begin retry",
            "* * F,1m,1m",
            "",
            "begin authenticators",
            "plain:",
            "  driver = plaintext",
            "  public_name = PLAIN",
            "  server_prompts = :",
            "  server_condition = " + check % ("$auth2", "$auth3"),
            "  server_set_id = $auth2",
            advertise,
            "login:",
            "  driver = plaintext",
            "  public_name = LOGIN",
            "  server_prompts = <| Username: | Password:",
            "  server_condition = " + check % ("$auth1", "$auth2"),
            "  server_set_id = $auth1",
            advertise,
        ]
        return "\n".join(lines) + "\n"

    # -- starting and ending -------------------------------------------------

    def Start(self):
        secrets = self._Files()
        last = ""
        for _ in range(3):
            if self.ports:
                self.submission_port, self.tls_port = self.ports
            else:
                self.submission_port = FreeLoopbackPort()
                self.tls_port = FreeLoopbackPort()
            if self.tls_port == self.submission_port:
                continue
            with open(self.config, "w") as f:
                f.write(self._Configuration(secrets))
            os.chmod(self.config, 0o644)
            if os.geteuid() == 0:
                for root, dirs, files in os.walk(self.folder):
                    for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                        if name != self.config:
                            os.chown(name, self.uid, self.gid)
            stderr_path = os.path.join(self.folder, "exim.stderr")
            with open(stderr_path, "wb") as err:
                self.proc = subprocess.Popen(
                    [EXIM, "-C", self.config, "-bdf", "-oP", self.pid_file],
                    stdin=subprocess.DEVNULL, stdout=err, stderr=err,
                    start_new_session=True)
            WaitFor(lambda: self.proc.poll() is not None or self._Answers(), 20)
            if self.proc.poll() is None:
                if self._Answers():
                    return self
                self.Stop()
                raise RuntimeError(f"Exim runs but gives no greeting; see {self.logs}")
            last = (ReadText(stderr_path) + ReadText(os.path.join(self.logs, "paniclog"))).strip()
            if self.ports or "Address already in use" not in last:
                break
        raise Skipped(f"Exim did not start: {last}")

    def _Answers(self):
        # Whether both ports speak: the certificate is the test's business.
        probe = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        probe.check_hostname = False
        probe.verify_mode = ssl.CERT_NONE
        try:
            for port, tls in ((self.submission_port, False), (self.tls_port, True)):
                with socket.create_connection(("127.0.0.1", port), timeout=2) as raw:
                    if tls:
                        with probe.wrap_socket(raw, server_hostname="localhost") as s:
                            if not s.recv(512).startswith(b"220"):
                                return False
                            s.sendall(b"QUIT\r\n")
                            s.recv(512)
                    elif not raw.recv(512).startswith(b"220"):
                        return False
                    else:
                        raw.sendall(b"QUIT\r\n")
                        raw.recv(512)
            return True
        except (OSError, ssl.SSLError):
            return False

    def ClientContext(self):
        """A TLS client context that trusts the test CA and checks names."""
        return ssl.create_default_context(cafile=self.ca.cafile)

    def Stop(self):
        EndProcess(self.proc, "exim")

    def Remove(self):
        self.Stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self.Start()

    def __exit__(self, *exc):
        self.Stop()

    # -- what it received ----------------------------------------------------

    def Messages(self):
        """Every delivered message, in the order the files were written.
        Exim delivers messages in parallel, so that needn't be the order in
        which they were sent."""
        new = os.path.join(self.maildir, "new")
        if not os.path.isdir(new):
            return []
        found = []
        for name in os.listdir(new):
            path = os.path.join(new, name)
            with open(path, "rb") as f:
                found.append((os.stat(path).st_mtime_ns, name, Delivered(path, f.read())))
        return [d for _, _, d in sorted(found, key=lambda t: t[:2])]

    def WaitForMessages(self, count, timeout=15):
        """The delivered messages once there are `count` of them (or the ones
        there are after timeout seconds). Delivery runs after the client
        had its 250, so it is waited for."""
        WaitFor(lambda: len(self.Messages()) >= count, timeout)
        return self.Messages()

    def MainLog(self):
        return ReadText(os.path.join(self.logs, "mainlog"))

    def RejectLog(self):
        return ReadText(os.path.join(self.logs, "rejectlog"))

    def AuthEvents(self):
        """Main log lines that show an AUTH command arrived: accepted or not,
        advertised or not."""
        return [line for line in self.MainLog().splitlines()
                if "AUTH attempt " in line
                or "AUTH command used when not advertised" in line
                or "authenticator failed" in line]
