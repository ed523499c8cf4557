#!/usr/bin/python3
"""How faithful the one-bit result is: for pictures that this script makes, the mean difference
between the result seen from a step away (blurred) and the picture's area-averaged luminance in
linear light (blurred alike), in per cent of full scale, for each rendering in both tones; and
for a dark photo, how well the result follows its shapes with and without auto levels.
Then the renderings against direct binary search and two peers: the RMS of that difference at
sigma 1.0 and 1.5, fits contain and cover; and for flat greys the tone and over how many of the
32 rows the rarer points spread. Every column is measured against the same reference, the
picture decoded whole by Pillow and area-averaged in linear light. The converter's renderings
(floyd-steinberg, even, optimized) get what the converter makes of the file; the others get
the very screen of light those renderings start from (the core's decoding and scaling, written
by halftone_bench --screen), so that all columns share their input and differ only in how they
set the points: netpbm's pamditherbw -fs, ImageMagick's Floyd-Steinberg, dbs (a plain direct
binary search at that sigma, which leaves deep shadows and bright highlights black or white)
and dbs+tone (the same search also holding the tone by a wide blur).
Usage: bench/tone-error.py [BUILD_DIR] [--convert OTHER_CONVERTER]
BUILD_DIR needs the benchmarks (-DTAMRILO_BUILD_BENCH=ON) for the search; --convert measures
another converter (an older build, say) against the same references."""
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


def luminance(path):
    """The picture's luminance in linear light on white, point by point: 0 dark to 1 light."""
    img = Image.open(path).convert("RGBA")
    lum = Image.new("F", img.size)
    lum.putdata([1 - (1 - (0.2126 * LIGHT[r] + 0.7152 * LIGHT[g] + 0.0722 * LIGHT[b])) * a / 255
                 for r, g, b, a in img.getdata()])
    return lum


def reference(path):
    """The picture's luminance in linear light on white, area-averaged into the screen as the
    fit 'contain' places it; 0 dark to 1 light, and the picture's area."""
    lum = luminance(path)
    w, h = lum.size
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


def photos(folder):
    """Photo-like pictures for the second table: plasma of several seeds, smooth and grainy, as
    JPEG (where the reduced decoding matters) and PNG."""
    names = []
    for seed, grain, kind in ((3, 0, "jpg"), (7, 0.5, "jpg"), (21, 1.0, "jpg"), (33, 0.8, "png"),
                              (45, 0.0, "png"), (57, 1.2, "jpg")):
        name = "plasma-%d.%s" % (seed, kind)
        args = ["convert", "-seed", str(seed), "-size", "1600x1200", "plasma:fractal",
                "-blur", "0x1"]
        if grain:
            args += ["-attenuate", str(grain), "+noise", "Gaussian"]
        run(args + ["-quality", "90", os.path.join(folder, name)])
        names.append(name)
    return names


def reference_fit(path, fit):
    """As reference(), for the fit 'contain' or 'cover' (the middle of the picture)."""
    if fit == "contain":
        return reference(path)
    lum = luminance(path)
    w, h = lum.size
    if w * H >= h * W:
        cw, ch = h * W / H, h
    else:
        cw, ch = w, w * H / W
    box = ((w - cw) / 2, (h - ch) / 2, (w + cw) / 2, (h + ch) / 2)
    small = lum.resize((W, H), Image.Resampling.BOX, box=box)
    return [[small.getpixel((x, y)) for x in range(W)] for y in range(H)], (0, 0, W, H)


def blur_at(screen, sigma):
    global SIGMA
    kept, SIGMA = SIGMA, sigma
    try:
        return blur(screen)
    finally:
        SIGMA = kept


def rms(a, b, area):
    left, top, w, h = area
    d = [(a[y][x] - b[y][x]) ** 2 for y in range(top, top + h) for x in range(left, left + w)]
    return 100 * math.sqrt(sum(d) / len(d))


def write_light(screen, path):
    """The screen of light as a 16-bit PGM, for the peers and the search."""
    with open(path, "wb") as f:
        f.write(b"P5 %d %d 65535\n" % (W, H))
        f.write(b"".join(int(round(v * 65535)).to_bytes(2, "big") for row in screen for v in row))


def read_pbm(data):
    lines = data.split(b"\n", 2)
    bits = lines[2]
    return [[0.0 if bits[y * 30 + x // 8] >> (7 - x % 8) & 1 else 1.0 for x in range(W)]
            for y in range(H)]


def peers(folder, screen):
    """netpbm's and ImageMagick's Floyd-Steinberg on the screen of light. pamditherbw takes
    its input as gamma-adjusted and mixes light, so it gets the light so encoded; ImageMagick
    mixes the values it is given, so it gets the light itself."""
    pgm = os.path.join(folder, "light.pgm")
    write_light(screen, pgm)
    encoded = run(["pnmgamma", "-lineartobt709", pgm], stderr=subprocess.DEVNULL)
    netpbm = subprocess.run(["pamditherbw", "-fs", "-randomseed=1"], input=encoded, check=True,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    out = {"pamditherbw": read_pbm(subprocess.run(["pamtopnm"], input=netpbm, check=True,
                                                  stdout=subprocess.PIPE).stdout)}
    pbm = os.path.join(folder, "im.pbm")
    run(["convert", pgm, "-dither", "FloydSteinberg", "-remap", "pattern:gray50", "-depth", "1",
         pbm])
    with open(pbm, "rb") as f:
        out["imagemagick"] = read_pbm(f.read())
    return out


def core_screen(bench, folder, path, fit):
    """The screen of light the converter's renderings start from: 0 dark to 1 light."""
    pgm = os.path.join(folder, "core.pgm")
    run([bench, "--screen", fit, path, pgm])
    with open(pgm, "rb") as f:
        data = f.read()
    bits = data[len(data) - 2 * W * H:]
    return [[int.from_bytes(bits[2 * (y * W + x):2 * (y * W + x) + 2], "big") / 65535
             for x in range(W)] for y in range(H)]


def search(bench, folder, screen, sigma, tone=False):
    pgm, pbm = os.path.join(folder, "light.pgm"), os.path.join(folder, "dbs.pbm")
    write_light(screen, pgm)
    run([bench, "--dbs-tone" if tone else "--dbs", str(sigma), pgm, pbm])
    with open(pbm, "rb") as f:
        return read_pbm(f.read())


def ours(convert, path, fit, dither):
    try:
        return result(convert, path, ["--fit=" + fit, "--dither=" + dither])
    except subprocess.CalledProcessError:
        return None  # a converter without that rendering


OURS = ["floyd-steinberg", "even", "optimized"]


def limit_table(convert, bench, folder, names):
    sigmas = (1.0, 1.5)
    columns = OURS + ["pamditherbw", "imagemagick", "dbs", "dbs+tone"]
    sums = {(c, s): [] for c in columns for s in sigmas}
    cases = []
    print("\nRMS error, % of full scale, blurred at sigma 1.0 | 1.5 (dbs: a search at that sigma;"
          " all against Pillow's full decoding, the last four given the core's screen)")
    print("%-22s" % "picture" + "".join("%16s" % c[:15] for c in columns))
    for name in names:
        path = os.path.join(folder, name)
        for fit in ("contain", "cover"):
            ref, area = reference_fit(path, fit)
            cases.append(name + " " + fit)
            seen = {s: blur_at(ref, s) for s in sigmas}
            got = {d: ours(convert, path, fit, d) for d in OURS}
            given = core_screen(bench, folder, path, fit)
            got.update(peers(folder, given))
            cells = []
            for c in columns:
                errs = []
                for s in sigmas:
                    if c.startswith("dbs"):
                        shown = search(bench, folder, given, s, c == "dbs+tone")
                    else:
                        shown = got[c]
                    if shown is None:
                        errs.append(None)
                        continue
                    e = rms(blur_at(shown, s), seen[s], area)
                    sums[c, s].append(e)
                    errs.append(e)
                cells.append(" ".join("%7s" % ("—" if e is None else "%.3f" % e) for e in errs))
            print("%-22s" % (name + " " + fit)[:22] + "".join("%16s" % c for c in cells))
    print("%-22s" % "mean" + "".join(
        "%16s" % " ".join("%7s" % ("%.3f" % (sum(sums[c, s]) / len(sums[c, s]))
                                   if sums[c, s] else "—") for s in sigmas) for c in columns))
    for s in sigmas:
        if sums["dbs", s] and sums["optimized", s]:
            print("sigma %.1f: optimized / dbs %.3f, even / floyd-steinberg %.3f" % (
                s, sum(sums["optimized", s]) / sum(sums["dbs", s]),
                sum(sums["even", s]) / sum(sums["floyd-steinberg", s])))
            for ref in ("dbs", "dbs+tone"):
                ratios = [o / d for o, d in zip(sums["optimized", s], sums[ref, s])]
                worst = max(range(len(ratios)), key=ratios.__getitem__)
                print("  optimized / %s per case %.3f to %.3f (the largest: %s)" % (
                    ref, min(ratios), max(ratios), cases[worst]))


def flat_greys(convert, folder):
    """Tone error (% of full scale) and the rows holding the rarer points, with the most in one
    row against its fair share, for the flat greys 0, 8, ... 248, 255."""
    print("\nflat greys: tone error %, rows with the rarer points / most in one row per fair share")
    print("%5s%8s" % ("grey", "light") + "".join("%24s" % d for d in OURS))
    worst = {d: 0.0 for d in OURS}
    for v in list(range(0, 256, 8)) + [255]:
        path = os.path.join(folder, "grey.png")
        Image.new("L", (480, 64), v).save(path)
        light = LIGHT[v]
        cells = []
        for d in OURS:
            got = ours(convert, path, "stretch", d)
            if got is None:
                cells.append("—")
                continue
            share = sum(map(sum, got)) / (W * H)
            worst[d] = max(worst[d], abs(share - light) * 100)
            rare = [sum(1 for p in row if (p > 0.5) == (light < 0.5)) for row in got]
            total = sum(rare)
            cells.append("%+6.2f %2d %4.1f" % (100 * (share - light), sum(1 for n in rare if n),
                                               max(rare) / (total / H) if total else 0.0))
        print("%5d%8.4f" % (v, light) + "".join("%24s" % c for c in cells))
    print("largest tone error: " + ", ".join("%s %.2f %%" % (d, worst[d]) for d in OURS))


def main():
    args = sys.argv[1:]
    other = None
    if "--convert" in args:
        k = args.index("--convert")
        other = os.path.realpath(args[k + 1])
        del args[k:k + 2]
    build = args[0] if args else "build"
    convert = other or os.path.realpath(os.path.join(build, "tamrilo-convert"))
    bench = os.path.realpath(os.path.join(build, "bench", "halftone_bench"))
    first(convert)
    with tempfile.TemporaryDirectory() as folder:
        names = make_pictures(folder) + photos(folder)
        limit_table(convert, bench, folder, names)
        flat_greys(convert, folder)


def first(convert):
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
