#!/usr/bin/env python3
"""What loading the shared libraries alone costs a process, against what the program takes.

    bench/library_floor.py PROGRAM [RUNS]

Builds, with the system's g++, an empty main() linked (without --as-needed, so each is loaded)
against growing sets of the libraries the program links, and times each start against
/bin/true and `PROGRAM --version` (median of RUNS, default 40). The sets: Qt Core; what a
picture sent to a serial port needs (Core, Gui, SerialPort, libjpeg-turbo, libqrencode);
that with Qt Network and Qt SVG (the far ports and the service's local socket); that with Qt
Widgets (the window); everything the program links (Qt HTTP Server, WebSockets, libmosquitto).
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

SETS = [
    ("core", ["Qt6Core"], []),
    ("send", ["Qt6Core", "Qt6Gui", "Qt6SerialPort"], ["-lturbojpeg", "-ljpeg", "-lqrencode"]),
    ("send+network+svg", ["Qt6Core", "Qt6Gui", "Qt6SerialPort", "Qt6Network", "Qt6Svg"],
     ["-lturbojpeg", "-ljpeg", "-lqrencode"]),
    ("+widgets", ["Qt6Core", "Qt6Gui", "Qt6SerialPort", "Qt6Network", "Qt6Svg", "Qt6Widgets"],
     ["-lturbojpeg", "-ljpeg", "-lqrencode"]),
    ("all", ["Qt6Core", "Qt6Gui", "Qt6SerialPort", "Qt6Network", "Qt6Svg", "Qt6Widgets"],
     ["-lQt6HttpServer", "-lQt6WebSockets", "-lmosquitto", "-lturbojpeg", "-ljpeg",
      "-lqrencode"]),
]


def pkg(*args):
    return subprocess.run(["pkg-config", *args], check=True, capture_output=True,
                          text=True).stdout.split()


def median_ms(command, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def main():
    program = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "empty.cpp")
        with open(source, "w") as f:
            f.write("#include <QtGlobal>\nint main() { return QT_VERSION == 0; }\n")
        built = []
        for name, modules, extra in SETS:
            binary = os.path.join(folder, name.replace("+", "_"))
            subprocess.run(["g++", "-O2", "-fPIC", *pkg("--cflags", "Qt6Core"), source, "-o",
                            binary, "-Wl,--no-as-needed", *pkg("--libs", *modules), *extra],
                           check=True)
            libraries = subprocess.run(["ldd", binary], capture_output=True, text=True)
            built.append((name, binary, len(libraries.stdout.splitlines())))
        base = median_ms(["/bin/true"], runs)
        print(f"/bin/true: {base:.1f} ms ({runs} runs)")
        for name, binary, count in built:
            print(f"empty main, {name} ({count} libraries): {median_ms([binary], runs):.1f} ms")
        print(f"{program} --version: {median_ms([program, '--version'], runs):.1f} ms")


if __name__ == "__main__":
    main()
