#!/usr/bin/python3
"""How faithful the one-bit result is: for pictures that this script makes, the mean difference
between the result seen from a step away (blurred) and the picture's area-averaged luminance in
linear light (blurred alike), in per cent of full scale, for each rendering in both tones; and
for a dark photo, how well the result follows its shapes with and without auto levels.
Usage: bench/tone-error.py [BUILD_DIR]"""
import math
import os
import subprocess
import sys
import tempfile

from PIL import Image

W, H = 240, 32
SIGMA = 1.5  # points: about what the eye merges from a step away


def run(args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, **kw).stdout


def make_pictures(folder):
    """The pictures: a photo-like plasma, a dark low-contrast one, a ramp, a zone plate, a logo
    with transparency, line art and text."""
    p = lambda name: os.path.join(folder, name)
    run(["convert", "-seed", "12", "-size", "1200x900", "plasma:fractal", "-blur", "0x2",
         "-quality", "90", p("photo.jpg")])
    run(["convert", p("photo.jpg"), "-colorspace", "Gray", "+level", "4%,22%", p("dark.png")])
    ramp = Image.new("L", (960, 128))
    ramp.putdata([x * 255 // 959 for y in range(128) for x in range(960)])
    ramp.save(p("ramp.png"))
    zone = Image.new("L", (960, 128))
    zone.putdata([int(127.5 + 127.5 * math.cos(0.0004 * ((x - 480) ** 2 + (y - 64) ** 2 * 25)))
                  for y in range(128) for x in range(960)])
    zone.save(p("zone.png"))
    logo = Image.new("RGBA", (480, 64), (0, 0, 0, 0))
    logo.putdata([((200, 30, 30, 255) if (x - 60) ** 2 + (y - 32) ** 2 < 900 else
                   (20, 90, 200, 160) if 140 <= x < 420 and 16 <= y < 48 else (0, 0, 0, 0))
                  for y in range(64) for x in range(480)])
    logo.save(p("logo.png"))
    art = Image.new("L", (960, 128), 255)
    art.putdata([0 if (x % 24 == 0 or (x + 3 * y) % 61 == 0 or y % 32 == 5) else 255
                 for y in range(128) for x in range(960)])
    art.save(p("lineart.png"))
    run(["convert", "-size", "960x128", "xc:white", "-pointsize", "72", "-annotate", "+20+95",
         "Tamrilo PC-E500", p("text.png")])
    return ["photo.jpg", "dark.png", "ramp.png", "zone.png", "logo.png", "lineart.png", "text.png"]


def light(v):
    v /= 255
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


LIGHT = [light(v) for v in range(256)]


def reference(path):
    """The picture's luminance in linear light on white, area-averaged into the screen as the
    fit 'contain' places it; 0 dark to 1 light, and the picture's area."""
    img = Image.open(path).convert("RGBA")
    w, h = img.size
    lum = Image.new("F", img.size)
    lum.putdata([1 - (1 - (0.2126 * LIGHT[r] + 0.7152 * LIGHT[g] + 0.0722 * LIGHT[b])) * a / 255
                 for r, g, b, a in img.getdata()])
    if w * H >= h * W:
        sw, sh = W, max(1, (2 * h * W + w) // (2 * w))
    else:
        sw, sh = max(1, (2 * w * H + h) // (2 * h)), H
    small = lum.resize((sw, sh), Image.Resampling.BOX)
    screen = [[1.0] * W for _ in range(H)]
    left, top = (W - sw) // 2, (H - sh) // 2
    for y in range(sh):
        for x in range(sw):
            screen[top + y][left + x] = small.getpixel((x, y))
    return screen, (left, top, sw, sh)


def result(convert, path, args):
    """The one-bit screen the converter gives, 1 light and 0 dark."""
    with tempfile.NamedTemporaryFile(suffix=".bas") as bas:
        bas.write(run([convert, "--full-width"] + args + [path], stderr=subprocess.DEVNULL))
        bas.flush()
        pbm = run([convert, "--check", bas.name])
    lines = pbm.split(b"\n", 2)  # P4, size, bits
    bits = lines[2]
    return [[0.0 if bits[y * 30 + x // 8] >> (7 - x % 8) & 1 else 1.0 for x in range(W)]
            for y in range(H)]


def blur(screen):
    r = int(3 * SIGMA)
    k = [math.exp(-d * d / (2 * SIGMA * SIGMA)) for d in range(-r, r + 1)]

    def one(rows, n, m):
        out = []
        for row in rows:
            line = []
            for x in range(n):
                s = wsum = 0.0
                for d, wt in zip(range(-r, r + 1), k):
                    xx = min(max(x + d, 0), n - 1)
                    s += row[xx] * wt
                    wsum += wt
                line.append(s / wsum)
            out.append(line)
        return out
    rows = one(screen, W, H)
    cols = one([list(c) for c in zip(*rows)], H, W)
    return [list(r) for r in zip(*cols)]


def error(a, b, area):
    left, top, w, h = area
    d = [abs(a[y][x] - b[y][x]) for y in range(top, top + h) for x in range(left, left + w)]
    return 100 * sum(d) / len(d)


def correlation(a, b, area):
    left, top, w, h = area
    x = [a[y][i] for y in range(top, top + h) for i in range(left, left + w)]
    y = [b[j][i] for j in range(top, top + h) for i in range(left, left + w)]
    mx, my = sum(x) / len(x), sum(y) / len(y)
    sxy = sum((p - mx) * (q - my) for p, q in zip(x, y))
    sxx = sum((p - mx) ** 2 for p in x)
    syy = sum((q - my) ** 2 for q in y)
    return sxy / math.sqrt(sxx * syy) if sxx and syy else 0.0


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    convert = os.path.realpath(os.path.join(build, "tamrilo-convert"))
    renderings = ["floyd-steinberg", "atkinson", "ordered", "threshold"]
    with tempfile.TemporaryDirectory() as folder:
        names = make_pictures(folder)
        table = {}
        for name in names:
            path = os.path.join(folder, name)
            ref, area = reference(path)
            seen = blur(ref)
            for tone in ("srgb", "linear"):
                for dither in renderings:
                    got = blur(result(convert, path, ["--tone=" + tone, "--dither=" + dither]))
                    table[name, tone, dither] = error(got, seen, area)
        print("error, % of full scale (blurred result against area-averaged linear luminance)")
        print("%-12s" % "picture" + "".join("%18s" % (t + " " + d[:8]) for t in ("srgb", "linear")
                                             for d in renderings))
        for name in names:
            print("%-12s" % name + "".join("%18.1f" % table[name, t, d] for t in ("srgb", "linear")
                                            for d in renderings))
        print("%-12s" % "mean" + "".join(
            "%18.1f" % (sum(table[n, t, d] for n in names) / len(names))
            for t in ("srgb", "linear") for d in renderings))
        dark = os.path.join(folder, "dark.png")
        ref, area = reference(dark)
        for args in ([], ["--auto-levels"]):
            got = blur(result(convert, dark, args))
            print("dark photo %-14s correlation with the picture %.2f"
                  % (" ".join(args) or "(plain)", correlation(got, ref, area)))


if __name__ == "__main__":
    main()
