#!/usr/bin/python3
"""The yardstick for `morvane send ANIMATION.gif -o FILE`: the same stream made with PIL (Debian's
python3-pil), each frame of the GIF as composed by PIL, sent as drawn at the top-left of a
240 x 128 frame (only an opaque pure black dot is black, `0`; every other dot, a transparent one
and the dots the picture does not reach, is `1`), each row ended by a CR after the start
command `r` + CR.
Run: bench/pil_frames.py ANIMATION.gif OUTPUT"""

import sys

from PIL import Image, ImageChops, ImageSequence

W, H = 240, 128
# 255 (black) becomes '0', anything else '1'.
TO_DOTS = bytes(ord("0") if v == 255 else ord("1") for v in range(256))


def frame_stream(frame):
    rgba = frame.convert("RGBA")
    if rgba.size != (W, H):
        placed = Image.new("RGBA", (W, H), (64, 64, 64, 255))
        placed.paste(rgba.crop((0, 0, min(W, rgba.width), min(H, rgba.height))), (0, 0))
        rgba = placed
    r, g, b, a = rgba.split()
    brightest = ImageChops.lighter(ImageChops.lighter(r, g), b)
    black = ImageChops.logical_and(brightest.point(lambda v: 255 if v == 0 else 0, "1"),
                                   a.point(lambda v: 255 if v == 255 else 0, "1"))
    dots = black.convert("L").tobytes().translate(TO_DOTS)
    return b"r\r" + b"".join(dots[y * W:(y + 1) * W] + b"\r" for y in range(H))


def main():
    with Image.open(sys.argv[1]) as picture, open(sys.argv[2], "wb") as out:
        for frame in ImageSequence.Iterator(picture):
            out.write(frame_stream(frame))


if __name__ == "__main__":
    main()
