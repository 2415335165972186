#!/usr/bin/env python3
"""Figures of many frames through the command line, each a ratio to a yardstick:
- `morvane decode` of a stream of 300,000 start commands (600 KB: 300,000 pictures) and of a
  stream of 10,000 full 240 x 128 frames (10,000 pictures), each against `morvane send -o`
  writing a stream of as many frames (a GIF of that many one-dot frames; the 300,000 at
  --size 1x1);
- `morvane send` of 100 one-dot frames on a 5000 x 5000 GIF screen to -o /dev/null: its CPU time,
  at actual size and scaled to the frame (--fit fit as drawn and dithered, --fit fill thresholded
  and turned), each scaled one against the one at actual size;
- `morvane send` of a 100-frame 240 x 128 GIF to -o /dev/null against bench/pil_frames.py
  (python3-pil) writing the same stream (checked byte for byte first).
Times are the median of the runs (wall and CPU, user + system, from wait4's rusage). The
pictures and streams are made in a temporary folder; the decode runs write their pictures there.
Run: bench/frames_figures.py build/morvane [runs] [--quick] [--gif]
(--quick: 30,000 start commands; --gif: the GIF figures only, without the decodes)"""

import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PIL_SCRIPT = os.path.join(HERE, "pil_frames.py")
ENV = {k: v for k, v in os.environ.items() if k != "DISPLAY"}


def lzw_one_dot(index):
    # Code size 2: clear (4), the index, end (5), three bits each, least significant first.
    bits = 4 | (index << 3) | (5 << 6)
    data = bits.to_bytes(2, "little")
    return bytes([2, len(data)]) + data + b"\x00"


def dots_gif(path, width, height, frames):
    """frames images of one black dot each, spread over the screen, each shown for 0.1 s."""
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF1, 0, 0))
    out += bytes([255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0])
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for i in range(frames):
        x, y = (i * 37) % width, (i * 53) % height
        out += b"\x21\xf9\x04" + struct.pack("<BHB", 0, 10, 0) + b"\x00"
        out += b"\x2c" + struct.pack("<HHHHB", x, y, 1, 1, 0) + lzw_one_dot(1)
    out += b"\x3b"
    with open(path, "wb") as f:
        f.write(out)


def animation_gif(path):
    """100 frames of 240 x 128: a disc moving, a line turning, a counter, a grey band."""
    subprocess.run(["/usr/bin/python3", "-c", r"""
import sys
from PIL import Image, ImageDraw
palette = [255, 255, 255, 0, 0, 0, 128, 128, 128, 200, 0, 0] + [0] * (252 * 3)
frames = []
for i in range(100):
    im = Image.new('P', (240, 128), 0)
    im.putpalette(palette)
    d = ImageDraw.Draw(im)
    x = (i * 7) % 200
    d.ellipse((x, 20, x + 40, 60), fill=1)
    d.rectangle((0, 100, 240, 110), fill=2)
    d.text((10, 70), 'frame %03d' % i, fill=1)
    d.line((0, i, 239, 127 - i), fill=1)
    frames.append(im)
frames[0].save(sys.argv[1], save_all=True, append_images=frames[1:], duration=100, loop=0)
""", path], check=True)


def run(command, stdout=subprocess.DEVNULL):
    started = time.monotonic()
    proc = subprocess.Popen(command, stdout=stdout, stderr=subprocess.DEVNULL, env=ENV)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - started
    code = os.waitstatus_to_exitcode(status)
    return wall, usage.ru_utime + usage.ru_stime, code, usage.ru_maxrss / 1024.0


def median_runs(command, runs, ok=(0,)):
    walls, cpus, rss = [], [], []
    for _ in range(runs):
        wall, cpu, code, maxrss = run(command)
        if code not in ok:
            raise SystemExit(f"{' '.join(command)}: status {code}")
        walls.append(wall)
        cpus.append(cpu)
        rss.append(maxrss)
    return statistics.median(walls), statistics.median(cpus), max(rss)


def line(name, wall, cpu, yard=None):
    text = f"{name:58s} {wall:8.3f} s wall {cpu:8.3f} s CPU"
    if yard:
        text += f"   ratio {wall / yard[0]:.2f} wall, {cpu / yard[1]:.2f} CPU"
    print(text, flush=True)


def decode_figures(program, folder, starts, runs):
    # 300,000 start commands: each begins a frame that the next cuts short, one picture each.
    stream = os.path.join(folder, "starts.txt")
    with open(stream, "wb") as f:
        f.write(b"r\r" * starts)
    gif = os.path.join(folder, "starts.gif")
    dots_gif(gif, 1, 1, starts)
    yard = median_runs([program, "send", gif, "--size", "1x1", "-q", "-o",
                        os.path.join(folder, "yard.txt")], runs)
    line(f"send -o, {starts:,} frames of 1x1", *yard[:2])
    pictures = os.path.join(folder, "starts")
    os.mkdir(pictures)
    got = median_runs([program, "decode", stream, "-o", os.path.join(pictures, "f.png")], runs,
                      ok=(5,))
    line(f"decode, {starts:,} start commands", *got[:2], yard=yard)

    # 10,000 full frames, as send writes them.
    gif = os.path.join(folder, "frames.gif")
    dots_gif(gif, 240, 128, 10000)
    stream = os.path.join(folder, "frames.txt")
    yard = median_runs([program, "send", gif, "-q", "-o", stream], runs)
    line("send -o, 10,000 frames of 240x128", *yard[:2])
    pictures = os.path.join(folder, "frames")
    os.mkdir(pictures)
    got = median_runs([program, "decode", stream, "-o", os.path.join(pictures, "f.png")], runs)
    line("decode, 10,000 frames of 240x128", *got[:2], yard=yard)


def gif_figures(program, folder, runs):
    large = os.path.join(folder, "large.gif")
    dots_gif(large, 5000, 5000, 100)
    got = median_runs([program, "send", large, "-q", "-o", "/dev/null"], runs)
    line("send -o /dev/null, 100 one-dot frames on 5000x5000", *got[:2])
    print(f"{'':58s} peak resident {got[2]:.0f} MiB", flush=True)
    # Scaled to the frame: the first frame reads the whole screen, each later one what its dot
    # reaches.
    for options in (["--fit", "fit"], ["--fit", "fit", "--convert", "floyd"],
                    ["--fit", "fill", "--convert", "threshold", "--rotate", "90"]):
        fitted = median_runs([program, "send", large, *options, "-q", "-o", "/dev/null"], runs)
        line(f"  the same, {' '.join(options)}", *fitted[:2], yard=got)
        print(f"{'':58s} peak resident {fitted[2]:.0f} MiB", flush=True)

    animation = os.path.join(folder, "animation.gif")
    animation_gif(animation)
    ours, theirs = os.path.join(folder, "ours.txt"), os.path.join(folder, "theirs.txt")
    subprocess.run([program, "send", animation, "-q", "-o", ours], check=True, env=ENV)
    subprocess.run(["/usr/bin/python3", PIL_SCRIPT, animation, theirs], check=True)
    with open(ours, "rb") as a, open(theirs, "rb") as b:
        if a.read() != b.read():
            raise SystemExit("morvane and the PIL script wrote different streams")
    yard = median_runs(["/usr/bin/python3", PIL_SCRIPT, animation, "/dev/null"], runs)
    line("PIL script, 100 frames of 240x128 to /dev/null", *yard[:2])
    got = median_runs([program, "send", animation, "-q", "-o", "/dev/null"], runs)
    line("send -o /dev/null, 100 frames of 240x128", *got[:2], yard=yard)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    program = os.path.abspath(args[0])
    runs = int(args[1]) if len(args) > 1 else 5
    starts = 30000 if "--quick" in sys.argv else 300000
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_DIR")) as folder:
        gif_figures(program, folder, runs)
        if "--gif" not in sys.argv:
            decode_figures(program, folder, starts, max(1, runs // 5) if runs > 1 else 1)


if __name__ == "__main__":
    main()
