#!/usr/bin/env python3
"""How soon `morvane send --watch` sends a picture that changed: from the moment the writer
closes the changed file to the first byte of the new frame at the far end of a
pseudo-terminal, over several changes (median, min, max). The watch waits for the file to be
quiet for 200 ms before it loads it, so that is the floor.
Run: bench/watch_latency.py build/morvane [changes]"""

import os
import pty
import select
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import tty

W, H = 240, 128
FRAME = 2 + H * (W + 1)


def write_bmp(path, phase):
    pixels = bytearray()
    for y in reversed(range(H)):
        for x in range(W):
            v = 0 if (x // 8 + y // 8 + phase) % 2 == 0 else 255
            pixels += bytes((v, v, v))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    # Written beside it and renamed over it, as a script that redraws a status picture does.
    with open(path + ".new", "wb") as f:
        f.write(header + info + pixels)
    os.rename(path + ".new", path)


def read_until(master, count, received, deadline):
    while len(received) < count:
        left = deadline - time.monotonic()
        if left <= 0:
            raise SystemExit(f"timed out with {len(received)} of {count} bytes")
        ready, _, _ = select.select([master], [], [], left)
        if ready:
            received += os.read(master, 65536)


def main():
    program = sys.argv[1]
    changes = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    master, slave = pty.openpty()
    tty.setraw(master)
    device = os.ttyname(slave)
    with tempfile.TemporaryDirectory() as folder:
        picture = os.path.join(folder, "status.bmp")
        write_bmp(picture, 0)
        sender = subprocess.Popen([program, "send", "--watch", picture, "--port", device, "-q"],
                                  stderr=subprocess.DEVNULL)
        received = bytearray()
        try:
            read_until(master, FRAME, received, time.monotonic() + 30)
            latencies = []
            for change in range(1, changes + 1):
                time.sleep(0.5)
                before = len(received)
                write_bmp(picture, change % 2)
                closed = time.monotonic()
                read_until(master, before + 1, received, closed + 10)
                latencies.append(time.monotonic() - closed)
                read_until(master, before + FRAME, received, time.monotonic() + 30)
        finally:
            sender.terminate()
            sender.wait()
    ms = [v * 1000 for v in latencies]
    print(f"watch: file closed to first byte of the new frame: median {statistics.median(ms):.0f} ms "
          f"(min {min(ms):.0f}, max {max(ms):.0f}, {len(ms)} changes)")


if __name__ == "__main__":
    main()
