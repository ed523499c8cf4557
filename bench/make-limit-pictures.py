#!/usr/bin/python3
"""Writes PNGs at the import's point limits whose content costs what a photo costs: every row
Paeth-filtered (the dearest filter to undo), the data a repeating pattern with a share of noise
(so that the files stay small, while the points come out as noise and no white point is
skipped), 8 and 16 bits, interlaced or not, and with a colour profile to convert.
Usage: bench/make-limit-pictures.py FOLDER [POINTS [WIDE_POINTS]]
POINTS and WIDE_POINTS are the limits for 8 and 16 bits a sample (default: the import's)."""
import importlib.util
import math
import os
import random
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(path, width, height, colour, depth, interlaced, icc=None):
    channels = {2: 3, 6: 4}[colour]
    point = channels * depth // 8
    rng = random.Random(width * 31 + height + colour + depth + interlaced)
    period = 64 * point
    pattern = rng.randbytes(period * 4)
    co = zlib.compressobj(6)
    out = []

    def row(length, y):
        # The pattern shifted from row to row, with a noisy stretch of its own.
        start = (y * 7 * point) % period
        data = bytearray((pattern * (length // len(pattern) + 2))[start:start + length])
        at = rng.randrange(max(1, length - 64))
        data[at:at + 64] = rng.randbytes(min(64, length - at))
        out.append(co.compress(b"\x04" + bytes(data)))

    if interlaced:
        passes = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
                  (0, 1, 1, 2))
        for x0, y0, dx, dy in passes:
            cols = max(0, math.ceil((width - x0) / dx))
            for y in range(y0, height, dy):
                if cols:
                    row(cols * point, y)
    else:
        for y in range(height):
            row(width * point, y)
    out.append(co.flush())
    head = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlaced else 0)
    extra = b""
    if icc is not None:
        extra = chunk(b"iCCP", b"wide\0\0" + zlib.compress(icc))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + extra + chunk(b"IDAT", b"".join(out))
                + chunk(b"IEND", b""))


def main():
    folder = sys.argv[1]
    points = int(sys.argv[2]) if len(sys.argv) > 2 else 1 << 27
    wide = int(sys.argv[3]) if len(sys.argv) > 3 else 1 << 26
    found = importlib.util.spec_from_file_location(
        "pictures", os.path.join(HERE, "..", "tests", "import", "make-pictures.py"))
    pictures = importlib.util.module_from_spec(found)
    found.loader.exec_module(pictures)
    icc = pictures.icc_profile(
        pictures.colorants([(0.7347, 0.2653), (0.1596, 0.8404), (0.0366, 0.0001)]), gamma=1.8)
    # Twice as wide as high, the shape that reads the most rows for the screen.
    w8 = int(math.sqrt(points * 2)) // 8 * 8
    h8 = points // w8
    w16 = int(math.sqrt(wide * 2)) // 8 * 8
    h16 = wide // w16
    for name, args in (("rgb8", (w8, h8, 2, 8, False)), ("rgb8-interlaced", (w8, h8, 2, 8, True)),
                       ("rgb8-profile", (w8, h8, 2, 8, False, icc)),
                       ("rgba16", (w16, h16, 6, 16, False)),
                       ("rgba16-interlaced", (w16, h16, 6, 16, True)),
                       ("rgba16-interlaced-profile", (w16, h16, 6, 16, True, icc))):
        png(os.path.join(folder, name + ".png"), *args)
        print(name, "%d x %d" % args[:2])


main()
