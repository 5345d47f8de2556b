# SPDX-License-Identifier: MIT
"""A scripted SMTP server on a loopback port, for the client's protocol
details that a real MTA can't be made to vary: which extensions it
offers, multi-line replies everywhere, refusals at each step, silence,
and a connection cut in the middle of DATA. It records what arrived."""

import base64
import socket
import ssl
import threading
import time


class Behaviour:
    """What the server does; every field has the well-behaved default."""

    def __init__(self, **changes):
        self.greeting = ["220-peer.test ESMTP ready", "220 second greeting line"]
        self.extensions = ["8BITMIME", "STARTTLS", "AUTH PLAIN LOGIN", "SIZE 52428800"]
        self.tls_extensions = None  # after STARTTLS; None: the same less STARTTLS
        self.tls_on_connect = False
        self.users = {"site@example.com": "correct horse"}
        self.rcpt_reply = ["250-recipient fine", "250 accepted"]
        self.data_reply = ["250 queued as 1"]
        self.cut_after_data_bytes = None  # close the connection mid-DATA
        self.silent = False  # accept and never say a word
        self.silent_after_starttls = False  # 220 to STARTTLS, then no handshake
        self.greeting_delay = 0  # seconds before the greeting
        self.ehlo_flood = 0  # so many more lines in every EHLO reply
        self.data_reply_delay = 0  # seconds between the message and its reply
        for key, value in changes.items():
            if not hasattr(self, key):
                raise AttributeError(key)
            setattr(self, key, value)


class Session:
    def __init__(self):
        self.commands = []  # every command line, the AUTH ones included
        self.tls_at_auth = None
        self.auth_user = None
        self.mail_from = None
        self.rcpt_to = []
        self.data = None  # the message, dot-stuffing removed
        self.raw_data = None  # as it came, up to the final "."


class ScriptedSmtp:
    def __init__(self, behaviour, cert=None, key=None, host="127.0.0.1"):
        self.behaviour = behaviour
        self.sessions = []
        self.context = None
        if cert:
            self.context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            self.context.load_cert_chain(cert, key)
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind((host, 0))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        self.held = []
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def close(self):
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()
        for conn in self.held:
            conn.close()

    def _serve(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._session, args=(conn,), daemon=True).start()

    def _session(self, conn):
        session = Session()
        self.sessions.append(session)
        b = self.behaviour
        conn.settimeout(60)
        if b.silent:
            self.held.append(conn)
            return
        state = {"conn": conn}
        try:
            if b.tls_on_connect:
                state["conn"] = self.context.wrap_socket(conn, server_side=True)
            self._talk(state, session, tls=b.tls_on_connect)
        except (OSError, ssl.SSLError, ValueError):
            pass
        finally:
            if state["conn"] not in self.held:
                state["conn"].close()

    def _talk(self, state, session, tls):
        b = self.behaviour
        conn = state["conn"]
        reader = conn.makefile("rb")

        def reply(lines):
            conn.sendall(b"".join((line if isinstance(line, bytes) else line.encode()) + b"\r\n"
                                  for line in lines))

        def line():
            got = reader.readline(100000)
            if not got:
                raise ValueError("closed")
            return got.rstrip(b"\r\n").decode("utf-8", "replace")

        time.sleep(b.greeting_delay)
        reply(b.greeting)
        while True:
            command = line()
            session.commands.append(command)
            verb = command.split(" ", 1)[0].upper()
            if verb == "EHLO":
                offered = b.extensions
                if tls:
                    offered = b.tls_extensions if b.tls_extensions is not None else [
                        e for e in b.extensions if e != "STARTTLS"]
                reply([f"250{'-' if offered else ' '}peer.test hello"] +
                      ["250-" + "x" * 76] * (b.ehlo_flood if offered else 0) +
                      [f"250{'-' if i + 1 < len(offered) else ' '}{e}"
                       for i, e in enumerate(offered)])
            elif verb == "STARTTLS" and not tls and "STARTTLS" in b.extensions:
                reply(["220 go ahead"])
                if b.silent_after_starttls:
                    self.held.append(conn)
                    threading.Event().wait(90)
                    return
                reader.close()
                conn = self.context.wrap_socket(conn, server_side=True)
                state["conn"] = conn
                reader = conn.makefile("rb")
                tls = True
            elif verb == "AUTH":
                session.tls_at_auth = tls
                words = command.split(" ")
                mechanism = words[1].upper() if len(words) > 1 else ""
                if mechanism == "PLAIN" and len(words) == 3:
                    _, user, password = base64.b64decode(words[2]).split(b"\0")
                elif mechanism == "LOGIN":
                    reply(["334 VXNlcm5hbWU6"])
                    user = base64.b64decode(line())
                    reply(["334 UGFzc3dvcmQ6"])
                    password = base64.b64decode(line())
                else:
                    reply(["504 unknown mechanism"])
                    continue
                user, password = user.decode(), password.decode()
                if b.users.get(user) == password:
                    session.auth_user = user
                    reply(["235 authenticated"])
                else:
                    reply(["535-5.7.8 Authentication credentials invalid", "535 try again"])
            elif verb == "MAIL":
                session.mail_from = command
                reply(["250 sender fine"])
            elif verb == "RCPT":
                session.rcpt_to.append(command)
                reply(b.rcpt_reply)
            elif verb == "DATA":
                reply(["354 go on"])
                raw = b""
                while not raw.endswith(b"\r\n.\r\n") and raw != b".\r\n":
                    got = reader.readline(100000)
                    if not got:
                        raise ValueError("closed in DATA")
                    raw += got
                    if b.cut_after_data_bytes is not None and len(raw) >= b.cut_after_data_bytes:
                        conn.shutdown(socket.SHUT_RDWR)
                        raise ValueError("cut")
                session.raw_data = raw
                body = raw[:-3] if raw != b".\r\n" else b""
                lines = body.split(b"\r\n")
                session.data = b"\r\n".join(l[1:] if l.startswith(b".") else l for l in lines)
                time.sleep(b.data_reply_delay)
                reply(b.data_reply)
            elif verb == "QUIT":
                reply(["221 bye"])
                reader.close()
                return
            else:
                reply(["500 what?"])
