#!/usr/bin/env python3
"""Runs the built program as a user would and checks what reaches the device.

A fresh home folder, a real X server (Xvfb), a pseudo-terminal pair as the serial port.
It waits through the picture-folder notice and the splash, puts a picture into the folder,
presses "RE", picks the picture from the list, presses ">>", and checks the bytes at the
far end of the line and the preview's colours on the screen. Every step is a real input
event (xdotool)."""

import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty

W, H = 240, 128
TWIPS_PER_DOT = 15


def dots(twips):
    return (twips + TWIPS_PER_DOT // 2) // TWIPS_PER_DOT


def colour_at(x, y):
    """The test picture: a checkerboard of black and white squares, a near-black column
    (not black) and an orange band."""
    if x == 100:
        return (1, 1, 1)
    if 200 <= x < 230 and 10 <= y < 40:
        return (255, 128, 0)
    return (0, 0, 0) if (x // 8 + y // 8) % 2 == 0 else (255, 255, 255)


def write_bmp(path):
    row_bytes = W * 3  # 720: already a multiple of 4
    pixels = bytearray()
    for y in reversed(range(H)):  # bottom-up
        for x in range(W):
            r, g, b = colour_at(x, y)
            pixels += bytes((b, g, r))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def expected_stream():
    out = bytearray(b"r\r")
    for y in range(H):
        out += bytes(ord("0") if colour_at(x, y) == (0, 0, 0) else ord("1") for x in range(W))
        out += b"\r"
    return bytes(out)


class Failure(Exception):
    pass


def run(cmd, env, check=True):
    return subprocess.run(cmd, env=env, check=check, capture_output=True, text=True).stdout


def wait_for(what, probe, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.1)
    raise Failure(f"timed out waiting for {what}")


def visible_windows(env, name):
    out = run(["xdotool", "search", "--onlyvisible", "--name", name], env, check=False)
    return out.split()


def geometry(env, window):
    values = {}
    for line in run(["xdotool", "getwindowgeometry", "--shell", window], env).splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value)
    return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]


def click(env, x, y):
    run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env)


def read_xwd(data):
    """The dots of an X window dump (24 or 32 bits per dot), as a function (x, y) -> (r, g, b)."""
    fields = struct.unpack(">25I", data[:100])
    header_size, byte_order = fields[0], fields[7]
    bits_per_pixel, bytes_per_line = fields[11], fields[12]
    masks, ncolors = fields[14:17], fields[19]
    if bits_per_pixel not in (24, 32):
        raise Failure(f"screenshot has {bits_per_pixel} bits per dot; expected 24 or 32")
    size = bits_per_pixel // 8
    start = header_size + ncolors * 12
    order = "little" if byte_order == 0 else "big"

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return (value & mask) >> shift

    def dot(x, y):
        at = start + y * bytes_per_line + x * size
        value = int.from_bytes(data[at:at + size], order)
        return tuple(channel(value, m) for m in masks)

    return dot


def main():
    program = os.path.abspath(sys.argv[1])
    for tool in ("Xvfb", "xdotool", "xwd"):
        if not shutil.which(tool):
            raise Failure(f"{tool} is missing: run 'make test', which installs it")

    home = tempfile.mkdtemp(prefix="morvane-e2e-")
    procs = []
    master, slave = pty.openpty()
    tty.setraw(slave)  # no line discipline between the program and the far end
    try:
        # A display of our own: -displayfd tells us which number Xvfb took.
        rfd, wfd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp"], pass_fds=(wfd,), stderr=subprocess.DEVNULL)
        procs.append(xvfb)
        os.close(wfd)
        display = ":" + os.read(rfd, 16).decode().strip()
        os.close(rfd)

        env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
        env.update(HOME=home, DISPLAY=display, LANG="C.UTF-8")
        app = subprocess.Popen([program, "--port", os.ttyname(slave)], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        procs.append(app)

        # First start: the folder notice. Answer it from the keyboard.
        notice = wait_for("the picture-folder notice",
                          lambda: visible_windows(env, "^Morvane 1.0 $"), 30)[0]
        if not os.path.isdir(os.path.join(home, "PICDATA")):
            raise Failure("the notice showed but the folder was not created")
        run(["xdotool", "windowfocus", "--sync", notice, "key", "Return"], env)

        # The splash slides away by itself and hands over to the main window.
        wait_for("the splash", lambda: visible_windows(env, "^Form2$"), 15)
        main_window = wait_for("the main window after the splash",
                               lambda: visible_windows(env, "^Morvane 1.0 $"), 30)[0]
        wait_for("the splash to go", lambda: not visible_windows(env, "^Form2$"), 10)
        left, top, width, height = geometry(env, main_window)
        if (width, height) != (529, 264):
            raise Failure(f"main window is {width} x {height}; expected 529 x 264")

        write_bmp(os.path.join(home, "PICDATA", "Checker.bmp"))
        click(env, left + dots(3480) + 8, top + dots(2880) + 8)        # "RE"
        time.sleep(0.5)
        click(env, left + dots(360) + 40, top + dots(2880) + 8)        # first name in the list
        time.sleep(0.5)

        got = bytearray()
        want = expected_stream()
        # Timed from the click to the last byte: a figure that includes xdotool's own start.
        started = time.monotonic()
        click(env, left + dots(3840) + 8, top + dots(600) + 8)         # ">>"
        deadline = started + 60
        while len(got) < len(want) and time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.5)
            if ready:
                got += os.read(master, 65536)
        seconds = time.monotonic() - started
        time.sleep(0.5)  # anything extra would arrive now
        while select.select([master], [], [], 0)[0]:
            got += os.read(master, 65536)
        if bytes(got) != want:
            where = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
            raise Failure(f"the line carried {len(got)} bytes, expected {len(want)}; first difference at byte {where}")

        # The preview: blue where the picture is black, red elsewhere.
        time.sleep(0.3)
        shot = subprocess.run(["xwd", "-root", "-silent", "-display", display], capture_output=True,
                              check=True).stdout
        dot = read_xwd(shot)
        preview_x, preview_y = left + dots(4200) + 1, top + dots(600) + 1
        wrong = 0
        for y in range(0, H, 3):
            for x in range(0, W, 3):
                want_colour = (0, 0, 255) if colour_at(x, y) == (0, 0, 0) else (255, 0, 0)
                if dot(preview_x + x, preview_y + y) != want_colour:
                    wrong += 1
        if wrong:
            raise Failure(f"{wrong} preview dots have the wrong colour")

        if app.poll() is not None:
            raise Failure(f"the program ended by itself: {app.stderr.read().decode(errors='replace')}")
        print(f"e2e: the picture went out byte for byte in {seconds:.2f} s "
              f"({W * H / seconds:,.0f} dots per second) and the preview shows it")
        return 0
    finally:
        for p in reversed(procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        os.close(master)
        os.close(slave)
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print(f"e2e: FAILED: {failure}")
        sys.exit(1)
