#!/usr/bin/env python3
"""Small windows of another program that bear the titles the end-to-end test waits for.

Started beside the program under test, they must never be taken for its windows. Maps one
8 x 8 window a title at the screen's top-left corner, prints "ready" once the X server has
them, and keeps them until it is ended.

usage: decoy_windows.py TITLE..."""

import ctypes
import signal
import sys

WM_NAME = 39  # a predefined atom of the X protocol


def main(titles):
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 \
        + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_int, ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
    x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

    display = x11.XOpenDisplay(None)
    if not display:
        print("decoy: cannot open the display", file=sys.stderr)
        return 1
    root = x11.XDefaultRootWindow(display)
    net_wm_name = x11.XInternAtom(display, b"_NET_WM_NAME", 0)
    utf8 = x11.XInternAtom(display, b"UTF8_STRING", 0)
    for i, title in enumerate(titles):
        window = x11.XCreateSimpleWindow(display, root, i * 10, 0, 8, 8, 0, 0, 0)
        name = title.encode()
        # Both name properties in UTF-8, as Qt sets them: title searches read either.
        for atom in (WM_NAME, net_wm_name):
            x11.XChangeProperty(display, window, atom, utf8, 8, 0, name, len(name))
        x11.XMapWindow(display, window)
    x11.XSync(display, 0)
    print("ready", flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    signal.pause()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
