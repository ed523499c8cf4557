#!/usr/bin/python3
"""Prints one digest of the converter's lines for each case of a broad table: pictures of every
decoder (noise and gradients, 8 and 16 bits, interlaced, transparent, palettes, sizes that
reduce, enlarge and cut unevenly) with every fit, rotation, flip and tone. Run it against two
builds and compare the outputs: a change to the scaler or the decoders that claims to keep the
results must give the same file.
Usage: bench/output-digests.py CONVERTER > digests.txt"""
import concurrent.futures
import hashlib
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image


def noise(width, height, mode, seed):
    rng = random.Random(seed)
    img = Image.new(mode, (width, height))
    bands = len(mode)
    data = []
    for y in range(height):
        for x in range(width):
            base = (x * 255 // max(width - 1, 1) + y * 97 // max(height - 1, 1)) % 256
            px = tuple(min(255, max(0, base + rng.randint(-60, 60))) for _ in range(bands))
            data.append(px if bands > 1 else px[0])
    img.putdata(data)
    return img


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png16(width, height, channels, seed, interlaced=False):
    """A 16-bit grey or RGB PNG, Adam7-interlaced if asked (Pillow writes neither interlaced)."""
    rng = random.Random(seed)
    points = [[tuple(rng.randrange(65536) for _ in range(channels)) for _ in range(width)]
              for _ in range(height)]

    def rows(xs, ys):
        out = b""
        for y in ys:
            out += b"\0" + b"".join(struct.pack(">" + "H" * channels, *points[y][x]) for x in xs)
        return out

    if interlaced:
        passes = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
                  (0, 1, 1, 2))
        raw = b""
        for x0, y0, dx, dy in passes:
            xs, ys = range(x0, width, dx), range(y0, height, dy)
            if len(xs) and len(ys):
                raw += rows(xs, ys)
    else:
        raw = rows(range(width), range(height))
    colour = 0 if channels == 1 else 2
    head = struct.pack(">IIBBBBB", width, height, 16, colour, 0, 0, 1 if interlaced else 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", head) + png_chunk(b"IDAT", zlib.compress(raw))
            + png_chunk(b"IEND", b""))


def pictures(folder):
    made = []

    def pil(name, img, fmt, **kw):
        img.save(os.path.join(folder, name), fmt, **kw)
        made.append(name)

    def raw(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        made.append(name)

    sizes = [(240, 32), (1000, 700), (333, 97), (50, 20), (1201, 77), (77, 1201), (2100, 1300),
             (31, 240)]
    for n, (w, h) in enumerate(sizes):
        pil("rgb-%dx%d.png" % (w, h), noise(w, h, "RGB", n), "PNG")
    pil("grey.png", noise(517, 203, "L", 20), "PNG")
    pil("rgba.png", noise(400, 300, "RGBA", 21), "PNG")
    pil("grey-alpha.png", noise(401, 90, "LA", 22), "PNG")
    pil("palette.png", noise(300, 300, "RGB", 23).quantize(64), "PNG")
    pil("rgb.gif", noise(640, 480, "RGB", 24).quantize(256), "GIF")
    pil("interlaced.gif", noise(301, 211, "RGB", 25).quantize(16), "GIF", interlace=True)
    pil("rgb.bmp", noise(799, 333, "RGB", 26), "BMP")
    pil("palette.bmp", noise(250, 250, "RGB", 27).quantize(16), "BMP")
    pil("rgb.ppm", noise(641, 97, "RGB", 28), "PPM")
    pil("grey.pgm", noise(129, 911, "L", 29), "PPM")
    pil("photo.jpg", noise(1600, 1200, "RGB", 30), "JPEG", quality=85)
    pil("grey.jpg", noise(300, 2000, "L", 31), "JPEG", quality=85)
    pil("rgb.pcx", noise(300, 200, "RGB", 32), "PCX")
    raw("wide16.png", png16(301, 117, 3, 33))
    raw("grey16.png", png16(203, 64, 1, 34))
    raw("interlaced16.png", png16(311, 97, 3, 35, interlaced=True))
    return made


def main():
    converter = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        cases = []
        for name in pictures(folder):
            for fit in ("contain", "cover", "stretch", "none"):
                for rotate in ("0", "90", "180", "270"):
                    for flip in ([], ["--flip=h"]):
                        for tone in ("linear", "srgb"):
                            cases.append((name, ["--fit=" + fit, "--rotate=" + rotate, "--tone=" + tone]
                                          + flip))

        def run(case):
            name, options = case
            done = subprocess.run([converter, *options, os.path.join(folder, name)],
                                  capture_output=True)
            digest = hashlib.sha1(done.stdout + done.stderr.replace(folder.encode(), b"")).hexdigest()
            return "%s %s %d %s" % (name, " ".join(options), done.returncode, digest[:16])

        with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
            for line in pool.map(run, cases):
                print(line)


main()
