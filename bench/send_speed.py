#!/usr/bin/python3
"""Three figures of `morvane send`, each as a ratio against a yardstick, medians over the runs:

  photo   a 12-megapixel photo-like JPEG (made here with PIL) sent to /dev/null with
          --convert floyd --fit fit, against a PIL script that does the same work (draft
          decode, fit, Floyd-Steinberg, the same stream written); from start to exit.
  start   from the start of `morvane send PICTURE --port PTY` to the first byte at the far end
          of a pseudo-terminal, against `cat` writing the same frame there. No device is
          remembered (an empty settings folder), so a run that lists the serial ports shows.
  pace    a frame through a pseudo-terminal whose far end, `morvane display --baud 921600`,
          reads no faster than a 921,600-baud line carries (10 bits a byte): the frame's time
          as the display measures it, --pace nominal and --pace line, against the line's own
          time for the frame's bytes (bytes x 10 / 921,600). A pseudo-terminal itself has no
          speed; the display's read throttle stands in for the wire.

Run: bench/send_speed.py build/morvane [runs] [photo|start|pace ...]
Several builds, comma-separated (old/morvane,build/morvane), are measured turn about in each
run, so that a busy machine weighs on them alike."""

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

# The same checkered test picture the command-line figures send.
from commandline_figures import write_bmp

W, H = 240, 128
FRAME = 2 + H * (W + 1)
BAUD = 921600

PIL_SCRIPT = r"""
import sys
from PIL import Image
W, H = 240, 128
im = Image.open(sys.argv[1])
im.draft("L", (W, H))
im = im.convert("L")
im.thumbnail((W, H))
dots = im.convert("1")  # Floyd-Steinberg
frame = Image.new("1", (W, H), 1)
frame.paste(dots, ((W - dots.width) // 2, (H - dots.height) // 2))
px = frame.load()
rows = [b"r\r"]
for y in range(H):
    rows.append(bytes(48 if px[x, y] else 49 for x in range(W)) + b"\r")
with open("/dev/null", "wb") as out:
    out.write(b"".join(rows))
"""


def median_spread(values):
    return statistics.median(values), min(values), max(values)


def timed(command, **kwargs):
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   **kwargs)
    return time.monotonic() - start


def make_photo(path):
    from PIL import Image, ImageDraw, ImageFilter
    import random
    random.seed(12)
    # Smooth light, shapes with soft edges and sensor noise: what a camera gives, so the JPEG
    # is as costly to decode as a photo's.
    small = Image.linear_gradient("L").resize((400, 300)).convert("RGB")
    draw = ImageDraw.Draw(small)
    for _ in range(60):
        x, y = random.randrange(400), random.randrange(300)
        r = random.randrange(5, 60)
        colour = tuple(random.randrange(256) for _ in range(3))
        draw.ellipse((x - r, y - r, x + r, y + r), fill=colour)
    big = small.filter(ImageFilter.GaussianBlur(3)).resize((4000, 3000), Image.BICUBIC)
    noise = Image.effect_noise((4000, 3000), 24).convert("RGB")
    Image.blend(big, noise, 0.15).save(path, quality=92)


def photo(program, runs, folder):
    path = os.path.join(folder, "photo.jpg")
    make_photo(path)
    script = os.path.join(folder, "pil_send.py")
    with open(script, "w") as f:
        f.write(PIL_SCRIPT)
    ours, theirs = {p: [] for p in program}, []
    for _ in range(runs):
        for p in program:
            ours[p].append(timed([p, "send", path, "--convert", "floyd", "--fit", "fit",
                                  "-o", "/dev/null", "-q"]))
        theirs.append(timed([sys.executable, script, path]))
    t = median_spread(theirs)
    for p in program:
        o = median_spread(ours[p])
        print(f"photo {p}: 12 MP JPEG to a frame: morvane {o[0]*1000:.0f} ms "
              f"({o[1]*1000:.0f}-{o[2]*1000:.0f}), PIL draft {t[0]*1000:.0f} ms "
              f"({t[1]*1000:.0f}-{t[2]*1000:.0f}); ratio {o[0]/t[0]:.2f} ({runs} runs)")


def first_byte(command, master, env, stdout=None):
    """Seconds from the start of command to the first byte at master; the rest is read too."""
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=stdout or subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, env=env)
    received, first = 0, None
    while received < FRAME:
        ready, _, _ = select.select([master], [], [], 20)
        if not ready:
            raise SystemExit(f"timed out: {' '.join(command)}")
        got = len(os.read(master, 65536))
        if first is None:
            first = time.monotonic() - start
        received += got
    process.wait()
    return first


def start(program, runs, folder):
    picture = os.path.join(folder, "status.bmp")
    write_bmp(picture)
    stream = os.path.join(folder, "frame.txt")
    subprocess.run([program[0], "send", picture, "-o", stream, "-q"], check=True)
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "config"), LANG="C.UTF-8")
    master, slave = pty.openpty()
    tty.setraw(slave)
    device = os.ttyname(slave)
    ours, cats = {p: [] for p in program}, []
    for _ in range(runs):
        for p in program:
            ours[p].append(first_byte([p, "send", picture, "--port", device, "-q"], master, env))
        with open(device, "wb") as out:
            cats.append(first_byte(["cat", stream], master, env, stdout=out))
    c = median_spread(cats)
    for p in program:
        o = median_spread(ours[p])
        print(f"start {p}: to the first byte on a pty: morvane {o[0]*1000:.1f} ms "
              f"({o[1]*1000:.1f}-{o[2]*1000:.1f}), cat {c[0]*1000:.1f} ms "
              f"({c[1]*1000:.1f}-{c[2]*1000:.1f}); difference {(o[0]-c[0])*1000:.1f} ms, "
              f"ratio {o[0]/c[0]:.1f} ({runs} runs)")


def pace(programs, runs, folder):
    for program in programs:
        pace_of(program, runs)


def pace_of(program, runs):
    display = subprocess.Popen([program, "display", "--headless", "--baud", str(BAUD)],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        device = re.search(r"(/dev/\S+)", display.stdout.readline()).group(1)
        line_s = FRAME * 10 / BAUD
        figures = {}
        for mode in ("nominal", "line"):
            times = []
            for _ in range(runs):
                # Nominal is the default: no option, so that a build without --pace is measured too.
                chosen = ["--pace", "line"] if mode == "line" else []
                if subprocess.run([program, "send", "--pattern", "checker", "--port", device,
                                   "--settings", f"{BAUD},n,8,1", "-q"] + chosen,
                                  stderr=subprocess.DEVNULL).returncode != 0:
                    break
                frame = display.stdout.readline()
                seconds = re.search(r"complete, ([0-9.]+) s", frame)
                if not seconds:
                    raise SystemExit(f"the display said: {frame.strip()}")
                times.append(float(seconds.group(1)))
            if times:
                figures[mode] = median_spread(times)
        for mode, (median, low, high) in figures.items():
            print(f"pace {mode} {program}: a frame at {BAUD} baud {median:.3f} s ({low:.3f}-{high:.3f}); "
                  f"the line's {line_s:.3f} s; ratio {median/line_s:.3f} ({runs} runs)")
    finally:
        display.terminate()
        display.wait()


def main():
    program = [os.path.abspath(p) for p in sys.argv[1].split(",")]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    wanted = sys.argv[3:] or ["photo", "start", "pace"]
    with tempfile.TemporaryDirectory() as folder:
        for name in wanted:
            {"photo": photo, "start": start, "pace": pace}[name](program, runs, folder)


if __name__ == "__main__":
    main()
