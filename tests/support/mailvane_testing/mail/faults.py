# SPDX-License-Identifier: MIT
"""SMTP servers that misbehave on purpose, for the faults Exim won't show:
one that takes the connection and never says a word, and a scripted one that
talks SMTP (with STARTTLS or TLS from the first byte, with the test CA's
certificate) until the point where it is told to hang up or fall silent.

Each runs in threads of the test's own process on a free loopback port and
keeps a transcript of what the client sent."""

import base64
import socket
import ssl
import threading
import time

STAGES = ("greeting", "ehlo", "starttls", "auth", "mail", "rcpt", "data", "body", "dot")


class _Listener:
    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self.connections = 0
        self._open = []
        self._lock = threading.Lock()
        self._stopped = threading.Event()
        self._thread = threading.Thread(target=self._Accept, daemon=True)

    def Start(self):
        self._thread.start()
        return self

    def _Accept(self):
        # A blocking accept() isn't woken when the socket is closed, so the
        # wait is cut in short slices that look at the stop flag.
        self.sock.settimeout(0.1)
        while not self._stopped.is_set():
            try:
                conn, _ = self.sock.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            conn.settimeout(None)
            io = _Lines(conn)
            with self._lock:
                self.connections += 1
                self._open.append(io)
            threading.Thread(target=self._Serve, args=(io,), daemon=True).start()

    def _Serve(self, io):
        raise NotImplementedError

    def Stop(self):
        self._stopped.set()
        self._thread.join(timeout=5)
        self.sock.close()
        with self._lock:
            for io in self._open:
                io.Close()

    def __enter__(self):
        return self.Start()

    def __exit__(self, *exc):
        self.Stop()


class SilentServer(_Listener):
    """Accepts every connection and never sends a byte; reads and drops what
    comes, until the client or Stop() closes it."""

    def _Serve(self, io):
        while io.ReadLine() is not None:
            pass


class ScriptedSmtp(_Listener):
    """A small SMTP server.

    security -- "starttls" (offers STARTTLS), "tls" (TLS from the first
        byte) or "none";
    certificate -- a tlsca.Certificate for the TLS side;
    extensions -- the EHLO keywords after the TLS step (AUTH is offered only
        with TLS unless auth_without_tls);
    cut_at -- a stage (STAGES) at which it closes the connection: before
        answering that command, or for "body" after the first body bytes;
    stall_at -- a stage from which on it stops answering but keeps the
        connection open;
    replies -- {stage: "CODE text"} answers instead of the usual ones;
    multiline -- every answer it gives is a multi-line one;
    dribble -- answers go out a few bytes per write, with pauses.
    It accepts any login. `transcript` holds (">", line) for each line the
    client sent and ("<", line) for each one it answered; `messages` the
    DATA it received whole (dot-stuffing undone).
    """

    def __init__(self, certificate=None, security="starttls",
                 extensions=("AUTH PLAIN LOGIN", "8BITMIME", "SIZE 52428800"),
                 auth_without_tls=False, cut_at=None, stall_at=None,
                 replies=None, multiline=False, dribble=False):
        super().__init__()
        if security != "none" and certificate is None:
            raise ValueError("TLS needs a certificate")
        for stage in (cut_at, stall_at, *(replies or {})):
            if stage is not None and stage not in STAGES:
                raise ValueError(f"unknown stage {stage!r}")
        self.security = security
        self.extensions = list(extensions)
        self.auth_without_tls = auth_without_tls
        self.cut_at = cut_at
        self.stall_at = stall_at
        self.replies = dict(replies or {})
        self.multiline = multiline
        self.dribble = dribble
        self.transcript = []
        self.messages = []
        self.logins = []
        self._context = None
        if certificate is not None:
            self._context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self._context.load_cert_chain(certificate.cert, certificate.key)

    def Commands(self):
        """The verbs the client sent, in order (AUTH's data lines excluded)."""
        verbs = []
        for direction, line in list(self.transcript):
            if direction == ">" and not line.startswith("\0"):
                verbs.append(line.split(" ", 1)[0].upper())
        return verbs

    # -- one connection --------------------------------------------------------

    class _Closed(Exception):
        pass

    def _Serve(self, io):
        try:
            if self.security == "tls":
                io.StartTls(self._context)
            self._Session(io)
        except (self._Closed, OSError, ssl.SSLError):
            pass
        finally:
            io.Close()

    def _Fault(self, io, stage):
        if stage is None:
            return
        if self.cut_at == stage:
            io.Close()
            raise self._Closed()
        if self.stall_at == stage:
            while io.ReadLine() is not None:
                pass
            raise self._Closed()

    def _Say(self, io, stage, code, lines):
        self._Fault(io, stage)
        if stage is not None and stage in self.replies:
            code, _, text = self.replies[stage].partition(" ")
            lines = [text]
        if self.multiline and len(lines) == 1:
            lines = [lines[0], "that is all"]
        out = []
        for i, line in enumerate(lines):
            sep = " " if i == len(lines) - 1 else "-"
            out.append(f"{code}{sep}{line}")
            self.transcript.append(("<", out[-1]))
        io.Write(("\r\n".join(out) + "\r\n").encode(), self.dribble)
        return code

    def _Session(self, io):
        tls = self.security == "tls"
        self._Say(io, "greeting", "220", ["fault.localhost ESMTP scripted"])
        in_mail = False
        while True:
            raw = io.ReadLine()
            if raw is None:
                return
            line = raw.decode("utf-8", "replace")
            self.transcript.append((">", line))
            verb = line.split(" ", 1)[0].upper()
            if verb in ("EHLO", "HELO"):
                offers = []
                if self.security == "starttls" and not tls:
                    offers.append("STARTTLS")
                for ext in self.extensions:
                    if ext.startswith("AUTH") and not (tls or self.auth_without_tls):
                        continue
                    offers.append(ext)
                self._Say(io, "ehlo", "250", ["fault.localhost"] + offers)
            elif verb == "STARTTLS" and self.security == "starttls" and not tls:
                self._Say(io, "starttls", "220", ["2.0.0 go ahead"])
                io.StartTls(self._context)
                tls = True
            elif verb == "AUTH":
                self._Auth(io, line)
            elif verb == "MAIL":
                if self._Say(io, "mail", "250", ["2.1.0 OK"]).startswith("2"):
                    in_mail = True
            elif verb == "RCPT":
                self._Say(io, "rcpt", "250" if in_mail else "503",
                          ["2.1.5 OK" if in_mail else "5.5.1 MAIL first"])
            elif verb == "DATA":
                if not self._Say(io, "data", "354", ["End data with <CR><LF>.<CR><LF>"]).startswith("3"):
                    continue
                body = self._Data(io)
                self.messages.append(body)
                self._Say(io, "dot", "250", ["2.0.0 queued"])
                in_mail = False
            elif verb == "RSET":
                in_mail = False
                self._Say(io, None, "250", ["2.0.0 OK"])
            elif verb == "NOOP":
                self._Say(io, None, "250", ["2.0.0 OK"])
            elif verb == "QUIT":
                self._Say(io, None, "221", ["2.0.0 bye"])
                return
            else:
                self._Say(io, None, "500", ["5.5.2 what?"])

    def _Auth(self, io, line):
        parts = line.split(" ")
        mech = parts[1].upper() if len(parts) > 1 else ""
        if mech == "PLAIN":
            data = parts[2] if len(parts) > 2 else self._Prompt(io, "")
            fields = base64.b64decode(data or "").split(b"\0")
            login = fields[1].decode("utf-8", "replace") if len(fields) > 2 else ""
        elif mech == "LOGIN":
            user = parts[2] if len(parts) > 2 else self._Prompt(io, "VXNlcm5hbWU6")
            self._Prompt(io, "UGFzc3dvcmQ6")
            login = base64.b64decode(user or "").decode("utf-8", "replace")
        else:
            self._Say(io, "auth", "504", ["5.5.4 unknown mechanism"])
            return
        self.logins.append((mech, login))
        self._Say(io, "auth", "235", ["2.7.0 authenticated"])

    def _Prompt(self, io, challenge):
        self._Say(io, None, "334", [challenge])
        raw = io.ReadLine()
        if raw is None:
            raise self._Closed()
        # Kept out of the verbs: the line may be a password.
        self.transcript.append((">", "\0" + raw.decode("latin-1")))
        return raw.decode("ascii", "replace").strip()

    def _Data(self, io):
        body = bytearray()
        first = True
        while True:
            raw = io.ReadLine(keep_end=True)
            if raw is None:
                raise self._Closed()
            if first:
                first = False
                self._Fault(io, "body")
            if raw in (b".\r\n", b".\n"):
                return bytes(body)
            body += raw[1:] if raw.startswith(b".") else raw


class _Lines:
    """Line reading over a socket that may switch to TLS midway."""

    def __init__(self, conn):
        self.conn = conn
        self.buffer = b""

    def ReadLine(self, keep_end=False):
        while b"\n" not in self.buffer:
            try:
                chunk = self.conn.recv(65536)
            except (OSError, ssl.SSLError):
                return None
            if not chunk:
                return None
            self.buffer += chunk
        line, _, self.buffer = self.buffer.partition(b"\n")
        line += b"\n"
        return line if keep_end else line.rstrip(b"\r\n")

    def Write(self, data, dribble=False):
        if not dribble:
            self.conn.sendall(data)
            return
        for i in range(0, len(data), 3):
            self.conn.sendall(data[i:i + 3])
            time.sleep(0.002)

    def StartTls(self, context):
        # Bytes sent before the handshake ended would be a client fault; they
        # are dropped as a real server would.
        self.buffer = b""
        self.conn = context.wrap_socket(self.conn, server_side=True)

    def Close(self):
        try:
            self.conn.shutdown(socket.SHUT_RDWR)
        except (OSError, ValueError):
            pass
        try:
            self.conn.close()
        except OSError:
            pass
