#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Cost of a post with 1, 5 and 10 attached files of 5 MB each, against the
same post without files, through mail() on PHP's built-in server.

mailvane-gen writes one --modern script taking 10 files of up to 5 MB;
mail() hands the message to a program that reads and drops it. Each round
posts the four cases one after the other (so a busy machine slows all
alike). The server's prepended file logs memory_get_peak_usage() at the end
of every request. Printed: the median round-trip time and peak memory of
each case, and their ratios to the post without files; the peak memory
above the post without files is also given as a multiple of the files'
size.

  post_cost.py MAILVANE_GEN [ROUNDS]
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
import time
import uuid

PHP = shutil.which("php") or "/usr/bin/php"
FILE_SIZE = 5 * 1024 * 1024
FIELDS = {"name": "Ada Lovelace", "email": "ada@example.org", "subject": "Scans",
          "message": "The scans you asked for."}


def FreePort():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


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


def main():
    gen = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    work = tempfile.mkdtemp(prefix="bench-attachments-")
    www = os.path.join(work, "www")
    os.makedirs(www)
    sink = os.path.join(work, "sink.sh")
    with open(sink, "w") as f:
        f.write("#!/bin/sh\ncat >/dev/null\n")
    os.chmod(sink, 0o755)
    peaks = os.path.join(work, "peaks.log")
    prepend = os.path.join(work, "peak.php")
    with open(prepend, "w") as f:
        f.write("<?php register_shutdown_function(function () { file_put_contents("
                f"'{peaks}', memory_get_peak_usage() . \"\\n\", FILE_APPEND); }});\n")
    run = subprocess.run([gen, "--script", os.path.join(www, "files.php"), "--to",
                          "owner@example.com", "--modern", "--attachments", "10"],
                         capture_output=True)
    if run.returncode != 0:
        sys.exit(f"mailvane-gen failed: {run.stderr.decode()}")
    port = FreePort()
    log = open(os.path.join(work, "server.log"), "wb")
    server = subprocess.Popen(
        [PHP, "-S", f"127.0.0.1:{port}", "-t", www, "-d", "sendmail_path=" + sink,
         "-d", "auto_prepend_file=" + prepend, "-d", "upload_max_filesize=6M",
         "-d", "post_max_size=64M", "-d", "memory_limit=1G", "-d", "max_file_uploads=20",
         "-d", "upload_tmp_dir=" + work, "-d", "error_log=" + os.path.join(work, "php.log")],
        stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.05)
        content = b"%PDF-1.7\n" + os.urandom(FILE_SIZE - 9)
        cases = [0, 1, 5, 10]
        bodies = {n: Body([content] * n) for n in cases}
        seconds = {n: [] for n in cases}
        memory = {n: [] for n in cases}
        for _ in range(rounds + 1):  # the first round warms up
            for n in cases:
                body, kind = bodies[n]
                before = os.path.getsize(peaks) if os.path.exists(peaks) else 0
                conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
                started = time.perf_counter()
                conn.request("POST", "/files.php", body, {"Content-Type": kind})
                answer = conn.getresponse().read()
                elapsed = time.perf_counter() - started
                conn.close()
                if b"Email was sucesfully sent to" not in answer:
                    sys.exit(f"the post with {n} files was not sent:\n{answer[:2000]!r}")
                with open(peaks) as f:
                    f.seek(before)
                    peak = int(f.read().split()[-1])
                seconds[n].append(elapsed)
                memory[n].append(peak)
        for n in cases:
            seconds[n] = seconds[n][1:]
            memory[n] = memory[n][1:]
        base_time = statistics.median(seconds[0])
        base_peak = statistics.median(memory[0])
        print(f"attachments: {rounds} rounds, files of {FILE_SIZE // 1048576} MB, mail() on "
              f"php -S ({subprocess.run([PHP, '-r', 'echo PHP_VERSION;'], capture_output=True).stdout.decode()})")
        print(f"{'files':>5} {'median time':>12} {'x no files':>10} {'median peak':>12} "
              f"{'x no files':>10} {'(peak - none) / files':>22}")
        for n in cases:
            t = statistics.median(seconds[n])
            m = statistics.median(memory[n])
            per = f"{(m - base_peak) / (n * FILE_SIZE):.2f}" if n else "-"
            print(f"{n:5} {t * 1000:10.1f} ms {t / base_time:10.1f} {m / 1048576:9.1f} MB "
                  f"{m / base_peak:10.1f} {per:>22}")
    finally:
        os.killpg(server.pid, signal.SIGTERM)
        server.wait(timeout=10)
        log.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
