#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A post with 1, 5 and 10 files of 20 MB, mailed by the generated script
and by Debian's PHPMailer in the same run: by mail() and by SMTP, each on a
fresh PHP and after a large earlier request in the same process.

Both handlers sit in one folder served by `php -S`. mail() hands the
message to a program that reads and drops it; SMTP goes to a sink on a
loopback port that offers SIZE and 8BITMIME and drops the data. "fresh" is
the first request of a new server; "after" is a request that follows the
same 10-file post in the same server, which leaves PHP's heap as a long-
running server has it. A shutdown function in the prepended file records
memory_get_peak_usage() of every request. Each round measures every cell
for both handlers, one after the other, so load falls on both alike;
printed are the medians of the post's wall time and of the peak, and the
ratios generated / PHPMailer.

  versus_phpmailer.py MAILVANE_GEN [ROUNDS]
"""

import http.client
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import uuid

PHP = shutil.which("php") or "/usr/bin/php"
PHPMAILER = "/usr/share/php/libphp-phpmailer/autoload.php"
FILE_SIZE = 20 * 1024 * 1024
OWNER = "owner@example.com"
FIELDS = {"name": "Ada Lovelace", "email": "ada@example.org", "subject": "Scans",
          "message": "The scans you asked for."}
SENT = b"Email was sucesfully sent to"

PEER = r"""<?php
// PHPMailer as a form handler: the posted fields and files, mailed.
require '@AUTOLOAD@';
use PHPMailer\PHPMailer\PHPMailer;
$mail = new PHPMailer(false);
if (@SMTP@) {
  $mail->isSMTP();
  $mail->Host = '127.0.0.1';
  $mail->Port = @PORT@;
  $mail->SMTPAutoTLS = false;
  $mail->SMTPAuth = false;
} else {
  $mail->isMail();
}
$mail->CharSet = PHPMailer::CHARSET_UTF8;
$mail->setFrom('@OWNER@', $_POST['name']);
$mail->addAddress('@OWNER@');
$mail->addReplyTo($_POST['email'], $_POST['name']);
$mail->Subject = '[webform] ' . $_POST['subject'];
$mail->Body = "Message from: " . $_POST['name'] . "\nE-mail: " . $_POST['email']
  . "\n\nMessage: \n" . $_POST['message'] . "\n";
$files = $_FILES['attachments'];
foreach ($files['tmp_name'] as $i => $path) {
  $mail->addAttachment($path, $files['name'][$i]);
}
echo $mail->send() ? 'Email was sucesfully sent to: @OWNER@' : 'not sent: ' . $mail->ErrorInfo;
"""


def FreePort():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class SmtpSink:
    """Takes every message and keeps nothing but its count."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        self.taken = 0
        threading.Thread(target=self._Serve, daemon=True).start()

    def _Serve(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._Session, args=(conn,), daemon=True).start()

    def _Session(self, conn):
        with conn:
            stream = conn.makefile("rb")
            conn.sendall(b"220 sink ready\r\n")
            for line in stream:
                verb = line[:4].upper()
                if verb in (b"EHLO", b"HELO"):
                    conn.sendall(b"250-sink\r\n250-8BITMIME\r\n250 SIZE 1073741824\r\n")
                elif verb == b"DATA":
                    conn.sendall(b"354 go on\r\n")
                    # Read in large blocks: a line at a time would make the
                    # sink the slowest part.
                    tail = b"\r\n"
                    while not tail.endswith(b"\r\n.\r\n"):
                        block = stream.read1(1 << 20)
                        if not block:
                            return
                        tail = (tail + block)[-5:]
                    self.taken += 1
                    conn.sendall(b"250 taken\r\n")
                elif verb == b"QUIT":
                    conn.sendall(b"221 bye\r\n")
                    return
                else:
                    conn.sendall(b"250 fine\r\n")

    def Close(self):
        self.listener.close()


def Body(files):
    boundary = "----bench-" + uuid.uuid4().hex
    parts = [f'--{boundary}\r\nContent-Disposition: form-data; name="{k}"\r\n\r\n{v}\r\n'.encode()
             for k, v in FIELDS.items()]
    for i, content in enumerate(files):
        parts.append(f'--{boundary}\r\nContent-Disposition: form-data; name="attachments[]"; '
                     f'filename="scan-{i}.pdf"\r\nContent-Type: application/pdf\r\n\r\n'.encode()
                     + content + b"\r\n")
    parts.append(f"--{boundary}--\r\n".encode())
    return b"".join(parts), f"multipart/form-data; boundary={boundary}"


class Bench:
    def __init__(self, gen, work):
        self.work = work
        self.www = os.path.join(work, "www")
        os.makedirs(self.www)
        self.sink = SmtpSink()
        self.peaks = os.path.join(work, "peaks.log")
        self.prepend = os.path.join(work, "peak.php")
        with open(self.prepend, "w") as f:
            f.write("<?php register_shutdown_function(function () { file_put_contents("
                    f"'{self.peaks}', memory_get_peak_usage() . \"\\n\", FILE_APPEND); }});\n")
        drop = os.path.join(work, "drop.sh")
        with open(drop, "w") as f:
            f.write("#!/bin/sh\ncat >/dev/null\n")
        os.chmod(drop, 0o755)
        self.ini = ["-d", "sendmail_path=" + drop, "-d", "auto_prepend_file=" + self.prepend,
                    "-d", "upload_max_filesize=21M", "-d", "post_max_size=256M",
                    "-d", "memory_limit=2G", "-d", "max_file_uploads=20",
                    "-d", "upload_tmp_dir=" + work, "-d", "max_execution_time=0",
                    "-d", "error_log=" + os.path.join(work, "php.log")]
        common = ["--to", OWNER, "--modern", "--attachments", "10", "--attachment-kb", "20480"]
        smtp = ["--sender", OWNER, "--smtp", f"127.0.0.1:{self.sink.port}",
                "--smtp-security", "none"]
        for script, extra in (("ours-mail.php", []), ("ours-smtp.php", smtp)):
            run = subprocess.run([gen, "--script", os.path.join(self.www, script)] + common + extra,
                                 capture_output=True)
            if run.returncode != 0:
                sys.exit(f"mailvane-gen failed: {run.stderr.decode()}")
        for script, smtp in (("peer-mail.php", "false"), ("peer-smtp.php", "true")):
            text = (PEER.replace("@AUTOLOAD@", PHPMAILER).replace("@SMTP@", smtp)
                    .replace("@PORT@", str(self.sink.port)).replace("@OWNER@", OWNER))
            with open(os.path.join(self.www, script), "w") as f:
                f.write(text)
        content = b"%PDF-1.7\n" + os.urandom(FILE_SIZE - 9)
        self.bodies = {n: Body([content] * n) for n in (1, 5, 10)}

    def Start(self):
        self.port = FreePort()
        self.log = open(os.path.join(self.work, "server.log"), "ab")
        self.server = subprocess.Popen([PHP, "-S", f"127.0.0.1:{self.port}", "-t", self.www]
                                       + self.ini, stdout=self.log, stderr=subprocess.STDOUT,
                                       start_new_session=True)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.05)
        sys.exit("php -S did not start")

    def Stop(self):
        os.killpg(self.server.pid, signal.SIGTERM)
        self.server.wait(timeout=30)
        self.log.close()

    def Post(self, script, files):
        """The post's wall time in seconds and the request's peak memory."""
        body, kind = self.bodies[files]
        before = os.path.getsize(self.peaks) if os.path.exists(self.peaks) else 0
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=600)
        started = time.perf_counter()
        conn.request("POST", "/" + script, body, {"Content-Type": kind})
        answer = conn.getresponse().read()
        elapsed = time.perf_counter() - started
        conn.close()
        if SENT not in answer:
            sys.exit(f"{script} did not send {files} files:\n{answer[:2000]!r}")
        with open(self.peaks) as f:
            f.seek(before)
            return elapsed, int(f.read().split()[-1])

    def Cell(self, script, files, after):
        self.Start()
        try:
            if after:
                self.Post(script, 10)
            return self.Post(script, files)
        finally:
            self.Stop()


def main():
    gen = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    if not os.path.exists(PHPMAILER):
        print(f"PHPMailer is not installed ({PHPMAILER}): Debian's libphp-phpmailer")
        sys.exit(77)
    work = tempfile.mkdtemp(prefix="bench-attachments-")
    bench = None
    try:
        bench = Bench(gen, work)
        cells = [(way, state, n) for way in ("mail", "smtp") for state in ("fresh", "after")
                 for n in (1, 5, 10)]
        figures = {(cell, who): [] for cell in cells for who in ("ours", "peer")}
        for _ in range(rounds):
            for cell in cells:
                way, state, n = cell
                for who in ("ours", "peer"):
                    figures[(cell, who)].append(bench.Cell(f"{who}-{way}.php", n, state == "after"))
        version = subprocess.run([PHP, "-r", "echo PHP_VERSION;"], capture_output=True).stdout
        print(f"attachments: {rounds} rounds, files of {FILE_SIZE // 1048576} MB, php -S "
              f"{version.decode()}, against PHPMailer (medians)")
        print(f"{'way':5} {'PHP':6} {'files':>5} {'time':>9} {'PHPMailer':>10} {'ratio':>6} "
              f"{'peak':>9} {'PHPMailer':>10} {'ratio':>6}")
        worst = [0.0, 0.0]
        for cell in cells:
            way, state, n = cell
            t, m = (statistics.median(x[i] for x in figures[(cell, "ours")]) for i in (0, 1))
            pt, pm = (statistics.median(x[i] for x in figures[(cell, "peer")]) for i in (0, 1))
            worst = [max(worst[0], t / pt), max(worst[1], m / pm)]
            print(f"{way:5} {state:6} {n:5} {t:7.2f} s {pt:8.2f} s {t / pt:6.2f} "
                  f"{m / 1048576:6.1f} MB {pm / 1048576:7.1f} MB {m / pm:6.2f}")
        print(f"highest ratios: time {worst[0]:.2f} (goal 1.0), peak {worst[1]:.2f} (goal 0.5)")
    finally:
        if bench is not None:
            bench.sink.Close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
