#!/usr/bin/env python3
"""Figures of the command line, each over several runs (median, min, max):
- `morvane send PICTURE -o -` of a 240 x 128 frame: the whole process, start to exit, and its
  peak resident memory (from wait4's rusage);
- `morvane send PICTURE --port PTY`: the frame's time at the far end of a pseudo-terminal read
  as fast as it comes, from its first byte to its last, against the nominal pacing of
  65 dots a millisecond.
Run: bench/commandline_figures.py build/morvane [runs]"""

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
NOMINAL_S = W * H / 65000.0


def write_bmp(path):
    pixels = bytearray()
    for y in reversed(range(H)):
        for x in range(W):
            v = 0 if (x // 8 + y // 8) % 2 == 0 else 255
            pixels += bytes((v, v, v))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def spread(values, unit, scale=1.0):
    values = [v * scale for v in values]
    return (f"median {statistics.median(values):.1f} {unit} "
            f"(min {min(values):.1f}, max {max(values):.1f}, {len(values)} runs)")


def to_stdout(program, picture):
    started = time.monotonic()
    proc = subprocess.Popen([program, "send", picture, "-o", "-", "-q"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env={k: v for k, v in os.environ.items() if k != "DISPLAY"})
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.monotonic() - started
    if status != 0 or len(out) != 2 + H * (W + 1):
        raise SystemExit(f"send -o - failed: status {status}, {len(out)} bytes")
    return seconds, usage.ru_maxrss / 1024.0  # MiB


def to_pty(program, picture):
    master, slave = pty.openpty()
    tty.setraw(slave)
    proc = subprocess.Popen([program, "send", picture, "--port", os.ttyname(slave), "-q"],
                            stderr=subprocess.PIPE)
    got, first, last = 0, None, None
    want = 2 + H * (W + 1)
    deadline = time.monotonic() + 30
    while got < want and time.monotonic() < deadline:
        if select.select([master], [], [], 1)[0]:
            n = len(os.read(master, 65536))
            now = time.monotonic()
            first = first or now
            last = now
            got += n
    proc.wait(30)
    os.close(master)
    os.close(slave)
    if got != want or proc.returncode != 0:
        raise SystemExit(f"send to a pty failed: {got} bytes, status {proc.returncode}")
    return last - first


def main():
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    with tempfile.TemporaryDirectory() as folder:
        picture = os.path.join(folder, "checker.bmp")
        write_bmp(picture)
        stdout_runs = [to_stdout(program, picture) for _ in range(runs)]
        pty_runs = [to_pty(program, picture) for _ in range(runs)]
    print("send -o - , whole process:", spread([s for s, _ in stdout_runs], "ms", 1000))
    print("send -o - , peak resident memory:", spread([m for _, m in stdout_runs], "MiB"))
    print("send to a pseudo-terminal, first to last byte:", spread(pty_runs, "ms", 1000),
          f"; nominal {NOMINAL_S * 1000:.1f} ms")
    ratios = [NOMINAL_S / s for s in pty_runs]
    print(f"  ratio to nominal: median {statistics.median(ratios):.3f} "
          f"(min {min(ratios):.3f}, max {max(ratios):.3f})")


if __name__ == "__main__":
    main()
