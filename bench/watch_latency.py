#!/usr/bin/env python3
"""How soon a watched picture that changed reaches the line: from the change (a rename over
the file, or the writer's close of a file written in place) to the first byte of the new frame
at the far end of a pseudo-terminal, for `morvane send --watch` and for a shell loop on
`inotifywait -m -e close_write,moved_to` (Debian's inotify-tools) that runs `morvane send` for
each change; median and spread of each, and the loop's median over the watch's.
Run: bench/watch_latency.py build/morvane [changes]"""

import os
import pty
import select
import shlex
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import tty

W, H = 240, 128
FRAME = 2 + H * (W + 1)


def bmp(phase):
    pixels = bytearray()
    for y in reversed(range(H)):
        for x in range(W):
            v = 0 if (x // 8 + y // 8 + phase) % 2 == 0 else 255
            pixels += bytes((v, v, v))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def change(path, phase, how):
    """Rewrites the picture; returns the moment of the step that makes the change whole, taken
    just before it (taken after it, a writer put aside by a busy machine would count the
    watch's work as done before the change)."""
    data = bmp(phase)
    if how == "rename":
        # Written beside it and renamed over it, as a script that redraws a status does.
        with open(path + ".new", "wb") as f:
            f.write(data)
        changed = time.monotonic()
        os.rename(path + ".new", path)
    else:
        f = open(path, "wb")
        f.write(data)
        f.flush()
        changed = time.monotonic()
        f.close()
    return changed


def read_until(master, count, received, deadline):
    while len(received) < count:
        left = deadline - time.monotonic()
        if left <= 0:
            raise SystemExit(f"timed out with {len(received)} of {count} bytes")
        ready, _, _ = select.select([master], [], [], left)
        if ready:
            received += os.read(master, 65536)


def start_watch(program, picture, device, master, received):
    sender = subprocess.Popen([program, "send", "--watch", picture, "--port", device, "-q"],
                              stderr=subprocess.DEVNULL)
    read_until(master, FRAME, received, time.monotonic() + 30)  # the first frame
    return sender


def start_loop(program, picture, device, master, received):
    folder, name = os.path.split(picture)
    # The folder, not the file: a rename over the file ends a watch on the file itself.
    script = (f"inotifywait -m -e close_write,moved_to --format %f {shlex.quote(folder)} | "
              f"while read -r f; do [ \"$f\" = {shlex.quote(name)} ] && "
              f"{shlex.quote(program)} send {shlex.quote(picture)} --port {shlex.quote(device)} -q; "
              f"done")
    loop = subprocess.Popen(["bash", "-c", script], stderr=subprocess.PIPE,
                            start_new_session=True)
    said = b""
    while b"Watches established" not in said:
        line = loop.stderr.readline()
        if not line:
            raise SystemExit("inotifywait did not start: " + said.decode(errors="replace"))
        said += line
    return loop


def measure(start, program, how, changes):
    master, slave = pty.openpty()
    tty.setraw(master)
    device = os.ttyname(slave)
    received = bytearray()
    latencies = []
    with tempfile.TemporaryDirectory() as folder:
        picture = os.path.join(folder, "status.bmp")
        change(picture, 0, how)
        process = start(program, picture, device, master, received)
        try:
            for n in range(1, changes + 1):
                time.sleep(0.5)
                before = len(received)
                changed = change(picture, n % 2, how)
                read_until(master, before + 1, received, changed + 10)
                latencies.append((time.monotonic() - changed) * 1000)
                read_until(master, before + FRAME, received, time.monotonic() + 30)
        finally:
            os.killpg(process.pid, 15) if start is start_loop else process.terminate()
            process.wait()
    os.close(master)
    os.close(slave)
    return latencies


def main():
    program = os.path.abspath(sys.argv[1])
    changes = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    for how, what in (("rename", "renamed over"), ("in place", "closed after writing in place")):
        watch = measure(start_watch, program, how, changes)
        loop = measure(start_loop, program, how, changes)
        print(f"{what}, to the first byte of the new frame ({changes} changes):")
        for label, ms in (("send --watch", watch), ("inotifywait loop", loop)):
            print(f"  {label:17} median {statistics.median(ms):6.1f} ms "
                  f"(min {min(ms):.1f}, max {max(ms):.1f}, stdev {statistics.stdev(ms):.1f})")
        print(f"  the loop's median over the watch's: "
              f"{statistics.median(loop) / statistics.median(watch):.2f}")


if __name__ == "__main__":
    main()
