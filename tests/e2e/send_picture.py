#!/usr/bin/env python3
"""Runs the built program as a user would and checks what reaches the device.

A fresh home folder and a real X server (Xvfb); every step is a real input event (xdotool).
The program is started three times, each time with another far end on its serial port:

  line      a pseudo-terminal pair read here: the folder notice of the first start, the
            splash, the main window's size, a picture put into the folder and "RE", the name
            clicked, ">>" clicked; every byte at the far end and the preview's colours.
  display   a headless virtual display (morvane display --headless --save DIR), normal mode:
            the frame it saves equals the picture's black dots.
  inverted  the same with "反色" clicked and the display started with --invert.

Windows are found by the program's process id, never by title alone. Every wait has a
deadline and ends at once when a program it waits on has ended; a failure prints the
programs' error output and the path of a screenshot saved into the build tree.

usage: send_picture.py PROGRAM [ARTEFACT_DIR]"""

import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import tty
import zlib

DECOY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "decoy_windows.py")
FAILURE_SHOT = "e2e-failure.png"  # in the artefact folder: the screen when the test failed
W, H = 240, 128
TWIPS_PER_DOT = 15
MAIN_SIZE = (529, 264)

# Colours of the window, (red, green, blue).
PREVIEW_BLACK = (0, 0, 255)  # a black source dot
PREVIEW_OTHER = (255, 0, 0)
OPTION_CHECKED = (128, 128, 128)  # a mode button's ground when it is the chosen mode
LIST_GROUND = (64, 64, 64)

NOTICE_TITLE = re.compile(r"^Morvane 1\.0 $")
SPLASH_TITLE = re.compile(r"^Form2$")


def dots(twips):
    return (twips + TWIPS_PER_DOT // 2) // TWIPS_PER_DOT


# Places in the main window, in twips (ui/form1.cpp, kLayout): left, top, width, height.
RE_BUTTON = (3480, 2880, 255, 255)  # Label16
FILE_LIST = (360, 2880, 3135, 930)  # File2
SEND_BUTTON = (3840, 600, 255, 255)  # Label3, ">>"
SOURCE_PANEL = (120, 600, 3630, 1950)  # Picture1
PREVIEW_PANEL = (4200, 600, 3630, 1950)  # Picture2
MODE_BUTTONS = {"normal": (6360, 3240, 615, 375), "inverted": (7080, 3240, 615, 375)}  # 正常, 反色


def colour_at(x, y):
    """The test picture: a checkerboard of black and white squares, a near-black column
    (not black) and an orange band."""
    if x == 100:
        return (1, 1, 1)
    if 200 <= x < 230 and 10 <= y < 40:
        return (255, 128, 0)
    return (0, 0, 0) if (x // 8 + y // 8) % 2 == 0 else (255, 255, 255)


def is_black(x, y):
    return colour_at(x, y) == (0, 0, 0)


def write_bmp(path):
    row_bytes = W * 3  # 720: already a multiple of 4
    assert row_bytes % 4 == 0
    pixels = bytearray()
    for y in reversed(range(H)):  # bottom-up
        for x in range(W):
            r, g, b = colour_at(x, y)
            pixels += bytes((b, g, r))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def dot_rows(mode):
    """The dot characters of each row: in normal mode a black dot goes out as '0', in
    inverted mode as '1'."""
    black, other = (b"0", b"1") if mode == "normal" else (b"1", b"0")
    return [b"".join(black if is_black(x, y) else other for x in range(W)) for y in range(H)]


def expected_stream(mode):
    return b"r\r" + b"".join(row + b"\r" for row in dot_rows(mode))


class Failure(Exception):
    pass


# --- pictures: the screen as an X window dump, the virtual display's frames as PNG ---------


class Screen:
    """One X window dump of the whole screen (24 or 32 bits a dot)."""

    def __init__(self, data):
        fields = struct.unpack(">25I", data[:100])
        header_size, byte_order = fields[0], fields[7]
        self.width, self.height = fields[4], fields[5]
        bits_per_pixel, self.bytes_per_line = fields[11], fields[12]
        self.masks, ncolors = fields[14:17], fields[19]
        if bits_per_pixel not in (24, 32):
            raise Failure(f"screenshot has {bits_per_pixel} bits per dot; expected 24 or 32")
        self.size = bits_per_pixel // 8
        self.start = header_size + ncolors * 12
        self.order = "little" if byte_order == 0 else "big"
        self.shifts = [(m & -m).bit_length() - 1 for m in self.masks]
        self.data = data

    def dot(self, x, y):
        at = self.start + y * self.bytes_per_line + x * self.size
        value = int.from_bytes(self.data[at:at + self.size], self.order)
        return tuple((value & m) >> s for m, s in zip(self.masks, self.shifts))

    def png(self):
        rows = []
        quick = self.size == 4 and self.order == "little" and self.masks == (0xFF0000, 0xFF00, 0xFF)
        for y in range(self.height):
            if quick:  # blue, green, red, unused: reorder whole rows at once
                line = self.data[self.start + y * self.bytes_per_line:][:self.width * 4]
                rgb = bytearray(self.width * 3)
                rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
                rows.append(b"\0" + bytes(rgb))
            else:
                rows.append(b"\0" + bytes(c for x in range(self.width) for c in self.dot(x, y)))
        return encode_png(self.width, self.height, 2, b"".join(rows))


def encode_png(width, height, colour_type, raw):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw))
            + chunk(b"IEND", b""))


def decode_png(data):
    """A non-interlaced PNG's dots as rows of (r, g, b); grey, palette and RGB(A) pictures."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("not a PNG file")
    at, idat, palette = 8, b"", []
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    if interlace:
        raise Failure("interlaced PNG: not read here")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    raw = zlib.decompress(idat)
    rows, prior = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b, c = prior[i], prior[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        prior = line
        row = []
        for x in range(width):
            if depth < 8:
                value = (line[x * depth // 8] >> (8 - depth - x * depth % 8)) & ((1 << depth) - 1)
                samples = (value,)
            else:
                samples = tuple(line[x * channels + k] for k in range(channels))
            if colour_type == 3:
                row.append(palette[samples[0]])
            elif colour_type in (0, 4):
                grey = samples[0] * 255 // ((1 << depth) - 1)
                row.append((grey, grey, grey))
            else:
                row.append(samples[:3])
        rows.append(row)
    return width, height, rows


# --- the test's surroundings: X server, programs, waits ------------------------------------


class Harness:
    def __init__(self, artefacts):
        self.artefacts = artefacts
        self.watched = []  # (name, process, stderr path): a wait ends when one of them ends
        self.stopped = []  # the same, for programs ended by the test: reported on a failure
        self.display = None
        self.env = None

    def start_x(self, home):
        # -displayfd: Xvfb takes a free display number and says which.
        rfd, wfd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp"], pass_fds=(wfd,),
                                stderr=open(self.log("Xvfb"), "wb"))
        os.close(wfd)
        self.watched.append(("Xvfb", xvfb, self.log("Xvfb")))
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            self.check_alive("Xvfb to take a display number")
            if time.monotonic() > deadline:
                raise Failure("timed out waiting for Xvfb to take a display number")
            if select.select([rfd], [], [], 0.1)[0]:
                more = os.read(rfd, 16)
                if not more:
                    break
                number += more
        os.close(rfd)
        self.display = ":" + number.decode().strip()
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
        runtime = os.path.join(home, "runtime")
        os.mkdir(runtime, 0o700)
        self.env.update(HOME=home, DISPLAY=self.display, LANG="C.UTF-8", XDG_RUNTIME_DIR=runtime)
        self.env.pop("XDG_CONFIG_HOME", None)
        # The number comes before the server takes clients on every machine; ask it.
        self.wait_for("the X server to answer",
                      lambda: self.call(["xdpyinfo", "-display", self.display]).returncode == 0, 30)

    def log(self, name):
        return os.path.join(self.artefacts, f"e2e-{name}.stderr")

    def start(self, name, argv, stdout=subprocess.DEVNULL):
        path = self.log(name)
        process = subprocess.Popen(argv, env=self.env, stdout=stdout, stderr=open(path, "wb"))
        self.watched.append((name, process, path))
        return process

    def start_decoys(self, name, titles):
        """Windows of another program bearing the given titles; a search by title alone takes them."""
        path = self.log(name)
        decoy = subprocess.Popen([sys.executable, DECOY, *titles], env=self.env,
                                 stdout=subprocess.PIPE, stderr=open(path, "wb"))
        self.watched.append((name, decoy, path))
        self.wait_for("the decoy windows",
                      lambda: select.select([decoy.stdout], [], [], 0)[0]
                      and decoy.stdout.readline() == b"ready\n", 30)
        return decoy

    def stop(self, process, timeout=10):
        """Ends a started program with SIGTERM; its exit status, None when it had to be killed."""
        self.stopped += [w for w in self.watched if w[1] is process]
        self.watched = [w for w in self.watched if w[1] is not process]
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                return None
        return process.returncode

    def check_alive(self, waiting_for):
        for name, process, _ in self.watched:
            if process.poll() is not None:
                raise Failure(f"{name} ended with status {process.returncode} while waiting for "
                              f"{waiting_for}")

    def wait_for(self, what, probe, timeout):
        deadline = time.monotonic() + timeout
        while True:
            self.check_alive(what)
            value = probe()
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure(f"timed out after {timeout} s waiting for {what}")
            time.sleep(0.05)

    def call(self, argv, text=True):
        """Runs a tool to its end, within a time limit."""
        try:
            return subprocess.run(argv, env=self.env, capture_output=True, text=text, timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure(f"{' '.join(argv)} did not finish within 30 s")

    def run(self, argv, check=True):
        done = self.call(argv)
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed: {done.stderr.strip()}")
        return done.stdout

    def screen(self):
        done = self.call(["xwd", "-root", "-silent", "-display", self.display], text=False)
        if done.returncode != 0:
            raise Failure(f"xwd failed: {done.stderr.decode(errors='replace').strip()}")
        return Screen(done.stdout)

    def report(self, failure):
        lines = [f"e2e: FAILED: {failure}"]
        if self.display:
            try:
                shot = self.screen()
                path = os.path.join(self.artefacts, FAILURE_SHOT)
                with open(path, "wb") as f:
                    f.write(shot.png())
                lines.append(f"e2e: the screen at the failure: {path}")
            except Exception as error:  # the X server itself may be what failed
                lines.append(f"e2e: no screenshot: {error}")
        for name, process, path in self.stopped + self.watched:
            if (name, process, path) in self.stopped:
                state = f"ended by the test, status {process.returncode}"
            elif process.poll() is None:
                state = "running"
            else:
                state = f"ended with status {process.returncode}"
            with open(path, "rb") as f:
                text = f.read().decode(errors="replace").rstrip()
            lines.append(f"e2e: {name} ({state}), its error output ({path}):")
            lines.append(text or "    (nothing)")
        print("\n".join(lines), flush=True)

    def close(self):
        for _, process, _ in reversed(self.watched):
            self.stop(process)


class Program:
    """One start of the program with a home folder and a serial device; its windows are those
    of its own process."""

    def __init__(self, harness, name, program, device):
        self.harness = harness
        self.device = device
        self.main_title = re.compile("^Morvane 1\\.0 — " + re.escape(device) + "$")
        titles = ["Morvane 1.0 ", "Form2", f"Morvane 1.0 — {device}"]
        self.decoys = harness.start_decoys(f"decoys-{name}", titles)
        missing = [t for t in titles if not self.found_by_title_alone(t)]
        if missing:
            raise Failure(f"a search by title does not find the decoy windows {missing}")
        self.process = harness.start(name, [program, "--port", device])

    def found_by_title_alone(self, title):
        return bool(self.harness.run(["xdotool", "search", "--onlyvisible", "--name",
                                      "^" + re.escape(title) + "$"], check=False).split())

    def windows(self, title):
        out = self.harness.run(["xdotool", "search", "--onlyvisible", "--pid",
                                str(self.process.pid)], check=False)
        found = []
        for window in out.split():
            name = self.harness.run(["xdotool", "getwindowname", window], check=False)
            if title.match(name.rstrip("\n")):
                found.append(window)
        return found

    def wait_window(self, what, title, timeout=30):
        return self.harness.wait_for(what, lambda: self.windows(title), timeout)[0]

    def geometry(self, window):
        values = {}
        for line in self.harness.run(["xdotool", "getwindowgeometry", "--shell", window]).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value)
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def stop(self):
        self.harness.stop(self.process)
        self.harness.stop(self.decoys)


class MainWindow:
    def __init__(self, program, window):
        self.program = program
        self.harness = program.harness
        self.left, self.top, width, height = program.geometry(window)
        if (width, height) != MAIN_SIZE:
            raise Failure(f"main window is {width} x {height}; expected {MAIN_SIZE[0]} x {MAIN_SIZE[1]}")

    def at(self, place, dx=0, dy=0):
        return self.left + dots(place[0]) + dx, self.top + dots(place[1]) + dy

    def click(self, place, dx=8, dy=8):
        x, y = self.at(place, dx, dy)
        self.harness.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"])

    def panel_shows(self, place, want, step=3):
        """How many sampled dots of a panel's drawing area (inside its one-dot border) differ
        from want(x, y)."""
        screen = self.harness.screen()
        x0, y0 = self.at(place, 1, 1)
        return sum(screen.dot(x0 + x, y0 + y) != want(x, y)
                   for y in range(0, H, step) for x in range(0, W, step))

    def list_has_a_name(self):
        screen = self.harness.screen()
        x0, y0 = self.at(FILE_LIST, 2, 2)
        # The first line of the list: anything drawn on its ground is a name.
        return any(screen.dot(x0 + x, y0 + y) != LIST_GROUND for y in range(14) for x in range(120))

    def mode_chosen(self, mode):
        screen = self.harness.screen()
        return screen.dot(*self.at(MODE_BUTTONS[mode], 3, 3)) == OPTION_CHECKED


def open_main_window(harness, program, first_start, home):
    """From the program's start to its main window: the folder notice at the first start,
    then the splash."""
    if first_start:
        notice = program.wait_window("the picture-folder notice", NOTICE_TITLE)
        if not os.path.isdir(os.path.join(home, "PICDATA")):
            raise Failure("the notice showed but the folder was not created")
        harness.run(["xdotool", "windowfocus", "--sync", notice, "key", "Return"])
    # The splash slides away by itself and hands over to the main window.
    program.wait_window("the splash", SPLASH_TITLE)
    window = program.wait_window(f"the main window titled for {program.device}", program.main_title)
    harness.wait_for("the splash to go", lambda: not program.windows(SPLASH_TITLE), 30)
    return MainWindow(program, window)


def choose_picture(harness, main):
    """Clicks the first name of the list and waits until the source panel shows the picture:
    it loads off the window's thread."""
    main.click(FILE_LIST, 40, 8)
    harness.wait_for("the source panel to show the picture",
                     lambda: main.panel_shows(SOURCE_PANEL, colour_at) == 0, 30)


def choose_mode(harness, main, mode):
    main.click(MODE_BUTTONS[mode])
    harness.wait_for(f"the {mode} mode button to show chosen", lambda: main.mode_chosen(mode), 15)


def check_preview(harness, main):
    def preview(x, y):
        return PREVIEW_BLACK if is_black(x, y) else PREVIEW_OTHER

    # The last row is plotted as its line goes out; the screen follows a moment later.
    harness.wait_for("the preview to show the picture",
                     lambda: main.panel_shows(PREVIEW_PANEL, preview) == 0, 15)


def case_line(harness, program_path, home):
    """The first start, with a pseudo-terminal read here as the device."""
    master, slave = pty.openpty()
    tty.setraw(slave)  # no line discipline between the program and the far end
    try:
        program = Program(harness, "morvane-line", program_path, os.ttyname(slave))
        main = open_main_window(harness, program, True, home)

        write_bmp(os.path.join(home, "PICDATA", "Checker.bmp"))
        main.click(RE_BUTTON)
        harness.wait_for("the list to show the new picture after RE", main.list_has_a_name, 15)
        choose_picture(harness, main)
        choose_mode(harness, main, "normal")

        got = bytearray()
        want = expected_stream("normal")
        # Timed from the click to the last byte: a figure that includes xdotool's own start.
        started = time.monotonic()
        main.click(SEND_BUTTON)

        def read_all():
            while select.select([master], [], [], 0)[0]:
                got.extend(os.read(master, 65536))
            return len(got) >= len(want)

        try:
            harness.wait_for(f"the {len(want)} bytes of the frame", read_all, 60)
        except Failure as failure:
            raise Failure(f"{failure}; {len(got)} arrived")
        seconds = time.monotonic() - started
        check_preview(harness, main)
        read_all()  # anything sent after the frame has arrived by now
        if bytes(got) != want:
            where = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b),
                         min(len(got), len(want)))
            raise Failure(f"the line carried {len(got)} bytes, expected {len(want)}; "
                          f"first difference at byte {where}")
        program.stop()
        return seconds
    finally:
        os.close(master)
        os.close(slave)


FRAME_LINE = re.compile(r"^frame (\d+): (\d+)x(\d+), (.*), ([\d.]+) s, findings (\d+), "
                        r"dots crc32 ([0-9a-f]{8})$")


def case_display(harness, program_path, home, mode):
    """A later start, with a headless virtual display as the device."""
    frames = os.path.join(harness.artefacts, f"e2e-frames-{mode}")
    shutil.rmtree(frames, ignore_errors=True)  # a frame of an earlier run must not pass for this one
    out_path = os.path.join(harness.artefacts, f"e2e-display-{mode}.stdout")
    argv = [program_path, "display", "--headless", "--save", frames]
    if mode == "inverted":
        argv.append("--invert")
    with open(out_path, "wb") as out:
        display = harness.start(f"display-{mode}", argv, stdout=out)

    def output():
        with open(out_path, "rb") as f:
            return f.read().decode(errors="replace").splitlines()

    def device():
        for line in output():
            found = re.match(r"^Virtual display on (\S+) ", line)
            if found:
                return found.group(1)
        return None

    path = harness.wait_for("the virtual display's device path", device, 30)
    program = Program(harness, f"morvane-{mode}", program_path, path)
    main = open_main_window(harness, program, False, home)
    harness.wait_for("the list to show the picture", main.list_has_a_name, 15)
    choose_picture(harness, main)
    choose_mode(harness, main, mode)
    main.click(SEND_BUTTON)

    def frame_lines():
        return [line for line in output() if line.startswith("frame ")]

    harness.wait_for("the virtual display to report a frame", frame_lines, 60)
    check_preview(harness, main)
    program.stop()

    lines = frame_lines()
    want_crc = f"{zlib.crc32(b''.join(dot_rows(mode))):08x}"
    want_line = f"frame 1: {W}x{H}, complete, ..., findings 0, dots crc32 {want_crc}"
    parsed = FRAME_LINE.match(lines[0])
    if len(lines) != 1 or not parsed or parsed.group(1, 2, 3, 4, 6, 7) != (
            "1", str(W), str(H), "complete", "0", want_crc):
        raise Failure(f"the virtual display reported {lines}; expected one line like {want_line!r}")

    png = os.path.join(frames, "frame-0001.png")
    if not os.path.isfile(png):
        raise Failure(f"the virtual display saved no {png}")
    with open(png, "rb") as f:
        width, height, rows = decode_png(f.read())
    if (width, height) != (W, H):
        raise Failure(f"{png} is {width} x {height}; expected {W} x {H}")
    wrong = [(x, y) for y in range(H) for x in range(W)
             if (rows[y][x] == (0, 0, 0)) != is_black(x, y)]
    if wrong:
        raise Failure(f"{png}: {len(wrong)} dots differ from the picture's black dots, the first "
                      f"at {wrong[0]}")
    status = harness.stop(display)
    if status != 0:
        raise Failure(f"the virtual display ended with status {status} on SIGTERM; expected 0")


def main():
    program_path = os.path.abspath(sys.argv[1])
    artefacts = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else tempfile.gettempdir()
    os.makedirs(artefacts, exist_ok=True)
    shot = os.path.join(artefacts, FAILURE_SHOT)
    if os.path.exists(shot):
        os.remove(shot)  # a screenshot here always shows this run's failure
    for tool in ("Xvfb", "xdotool", "xwd", "xdpyinfo"):
        if not shutil.which(tool):
            print(f"e2e: FAILED: {tool} is missing: run 'make test', which installs it")
            return 1

    home = tempfile.mkdtemp(prefix="morvane-e2e-")
    harness = Harness(artefacts)
    try:
        harness.start_x(home)
        seconds = case_line(harness, program_path, home)
        print(f"e2e: line: the picture went out byte for byte in {seconds:.2f} s "
              f"({W * H / seconds:,.0f} dots per second) and the preview shows it", flush=True)
        for mode in ("normal", "inverted"):
            case_display(harness, program_path, home, mode)
            print(f"e2e: display ({mode}): the saved frame is the picture's black dots", flush=True)
        return 0
    except Failure as failure:
        harness.report(failure)
        return 1
    finally:
        harness.close()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
