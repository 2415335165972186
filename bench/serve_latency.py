#!/usr/bin/env python3
"""How soon a frame handed to `morvane serve` reaches the line: from the moment a client sends
`POST /text`, and from the moment `morvane send --text ... --port DEVICE` starts while a service
owns DEVICE, to the first byte of the new frame at the far end of a pseudo-terminal (median,
min, max over several frames). The same send without a service, opening the port itself, is
the yardstick: the figures are given as ratios to it too.
Run: bench/serve_latency.py build/morvane [frames]"""

import os
import pty
import re
import select
import statistics
import subprocess
import sys
import tempfile
import time
import tty
import urllib.request

W, H = 240, 128
FRAME = 2 + H * (W + 1)


def read_until(master, count, received, deadline):
    while len(received) < count:
        left = deadline - time.monotonic()
        if left <= 0:
            raise SystemExit(f"timed out with {len(received)} of {count} bytes")
        ready, _, _ = select.select([master], [], [], left)
        if ready:
            received += os.read(master, 65536)


def first_byte(master, received, start):
    """Seconds from `start` to the first byte beyond what has been received, then the whole
    frame read."""
    before = len(received)
    read_until(master, before + 1, received, start + 30)
    arrived = time.monotonic()
    read_until(master, before + FRAME, received, arrived + 30)
    return arrived - start


def wait_for_line(process, pattern, deadline):
    log = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([process.stderr], [], [], 0.1)
        if ready:
            log += os.read(process.stderr.fileno(), 4096)
            match = re.search(pattern, log)
            if match:
                return match
    raise SystemExit(f"the service did not say {pattern!r}: {log.decode(errors='replace')}")


def summary(name, seconds, yardstick=None):
    ms = [v * 1000 for v in seconds]
    line = (f"{name}: median {statistics.median(ms):.0f} ms "
            f"(min {min(ms):.0f}, max {max(ms):.0f}, {len(ms)} frames)")
    if yardstick:
        line += f", {statistics.median(ms) / statistics.median(yardstick):.2f} of a send on its own"
    print(line)
    return ms


def main():
    program = sys.argv[1]
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    master, slave = pty.openpty()
    tty.setraw(master)
    device = os.ttyname(slave)
    received = bytearray()
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")

    # The yardstick: send opening the port itself, from its start to its first byte.
    alone = []
    for i in range(frames):
        start = time.monotonic()
        sender = subprocess.Popen([program, "send", "--text", f"alone {i}", "--port", device, "-q"],
                                  env=environment, stderr=subprocess.DEVNULL)
        alone.append(first_byte(master, received, start))
        sender.wait()

    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        environment["XDG_RUNTIME_DIR"] = runtime
        service = subprocess.Popen([program, "serve", "--port", device, "--http", "0", "-q"],
                                   env=environment, stderr=subprocess.PIPE)
        try:
            port = int(wait_for_line(service, rb"http://127\.0\.0\.1:(\d+)/", time.monotonic() + 30)
                       .group(1))
            posted = []
            for i in range(frames):
                request = urllib.request.Request(f"http://127.0.0.1:{port}/text",
                                                 data=f"posted {i}".encode(), method="POST")
                start = time.monotonic()
                urllib.request.urlopen(request, timeout=30).read()
                posted.append(first_byte(master, received, start))
            handed = []
            for i in range(frames):
                start = time.monotonic()
                sender = subprocess.Popen(
                    [program, "send", "--text", f"handed {i}", "--port", device, "-q"],
                    env=environment, stderr=subprocess.DEVNULL)
                handed.append(first_byte(master, received, start))
                sender.wait()
        finally:
            service.terminate()
            service.wait()

    yardstick = summary("send on its own: start to first byte", alone)
    summary("POST /text to first byte", posted, yardstick)
    summary("send handed to the service: start to first byte", handed, yardstick)


if __name__ == "__main__":
    main()
