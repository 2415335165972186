#!/usr/bin/env python3
"""`morvane serve` under load from three producers at once, as the README starts it, with
`morvane display --headless` as the device: a watch on a text file rewritten every second, a
loop of command-line sends and an HTTP client posting texts, pictures and patterns. Reports the
frames the display got (each must be complete, without findings), what each producer got back,
and the service's resident memory over the run (it must stay flat).
Run: bench/serve_soak.py build/morvane [seconds]"""

import os
import random
import re
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def wait_for(stream, pattern, seconds):
    log = b""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([stream], [], [], 0.1)
        if ready:
            chunk = os.read(stream.fileno(), 4096)
            if not chunk:
                break
            log += chunk
            match = re.search(pattern, log)
            if match:
                return match
    raise SystemExit(f"did not see {pattern!r}: {log.decode(errors='replace')}")


def png_of_checker(phase):
    # A tiny 1-bit PNG made by hand: 16 x 16 checker.
    import struct
    import zlib
    rows = b""
    for y in range(16):
        bits = 0
        for x in range(16):
            bits = (bits << 1) | ((x // 4 + y // 4 + phase) % 2)
        rows += b"\x00" + bits.to_bytes(2, "big")
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 1, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def main():
    program = sys.argv[1]
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 600
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    stop = threading.Event()
    counts = {}
    lock = threading.Lock()

    def count(key):
        with lock:
            counts[key] = counts.get(key, 0) + 1

    with tempfile.TemporaryDirectory() as folder:
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        environment["XDG_RUNTIME_DIR"] = runtime
        link = os.path.join(folder, "display")
        display = subprocess.Popen([program, "display", "--headless", "--baud", "115200",
                                    "--link", link], env=environment,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        wait_for(display.stdout, rb"Virtual display on ", 30)
        service = subprocess.Popen([program, "serve", "--port", link, "--http", "0", "-q"],
                                   env=environment, stderr=subprocess.PIPE)
        port = int(wait_for(service.stderr, rb"http://127\.0\.0\.1:(\d+)/", 30).group(1))
        status = os.path.join(folder, "status.txt")
        with open(status, "w") as f:
            f.write("0")
        watch = subprocess.Popen([program, "send", "--watch", "--text-file", status,
                                  "--port", link, "-q"], env=environment,
                                 stderr=subprocess.DEVNULL)

        def rewrite():
            n = 0
            while not stop.is_set():
                n += 1
                with open(status + ".new", "w") as f:
                    f.write(time.strftime("%H:%M:%S") + f"\n{n}")
                os.rename(status + ".new", status)
                count("watch: file rewritten")
                stop.wait(1.0)

        def command_lines():
            n = 0
            while not stop.is_set():
                n += 1
                done = subprocess.run([program, "send", "--text", f"cron {n}", "--port", link, "-q"],
                                      env=environment, stderr=subprocess.DEVNULL)
                count(f"send: exit {done.returncode}")
                stop.wait(random.uniform(0.5, 2.0))

        def http():
            n = 0
            while not stop.is_set():
                n += 1
                kind = n % 3
                if kind == 0:
                    url, body = f"/text?align=left", f"HTTP {n}".encode()
                elif kind == 1:
                    url, body = "/picture?fit=fit", png_of_checker(n % 2)
                else:
                    url, body = f"/pattern?name={random.choice(['grid', 'border', 'ramp'])}", b""
                request = urllib.request.Request(f"http://127.0.0.1:{port}{url}", data=body,
                                                 method="POST")
                try:
                    code = urllib.request.urlopen(request, timeout=30).status
                except urllib.error.HTTPError as error:
                    code = error.code
                count(f"HTTP: {code}")
                stop.wait(random.uniform(0.2, 1.0))

        threads = [threading.Thread(target=t) for t in (rewrite, command_lines, http)]
        for thread in threads:
            thread.start()
        memory = []
        began = time.monotonic()
        while time.monotonic() - began < seconds:
            memory.append((round(time.monotonic() - began), rss_kib(service.pid)))
            time.sleep(min(30, seconds / 10))
        stop.set()
        for thread in threads:
            thread.join()
        memory.append((round(time.monotonic() - began), rss_kib(service.pid)))
        watch.send_signal(signal.SIGINT)
        watch.wait()
        time.sleep(4)  # the frame in progress
        service.terminate()
        served = service.wait()
        display.terminate()
        out, _ = display.communicate()

    lines = [l for l in out.decode().splitlines() if l.startswith("frame ")]
    clean = [l for l in lines if ", complete," in l and "findings 0," in l]
    print(f"{seconds} s: {len(lines)} frames on the display, {len(clean)} complete without "
          f"findings; serve ended with status {served}")
    for key in sorted(counts):
        print(f"  {key}: {counts[key]}")
    print("  serve's resident memory (s: KiB): "
          + ", ".join(f"{t}: {kib}" for t, kib in memory))
    if len(clean) != len(lines) or served != 0:
        sys.exit(1)


if __name__ == "__main__":
    main()
