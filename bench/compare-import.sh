#!/bin/sh
# Whole-process import of a 4000 x 3000 JPEG photo that this script makes (ImageMagick's
# plasma, fixed seed), against ImageMagick and Pillow doing the same reduction; then the
# peak memory of the photo, of the photo with a colour profile to convert (a wide space of
# the test pictures' own making) and of the largest input, an 8192 x 6144 PNG (the most
# points the import takes) of a few dozen kilobytes.
# Last, the import of a PNG, a GIF and a BMP photo against the decoding alone (bench/decoder_floor,
# built with -DTAMRILO_BUILD_BENCH=ON: libpng and giflib giving their rows and nothing more, as
# the import asks them; for BMP, which has no library, reading the file and turning its rows
# into RGB samples, what a decoding library would give), with netpbm's pngtopnm, giftopnm and
# bmptopnm for comparison.
# Usage: bench/compare-import.sh [BUILD_DIR] [RUNS]
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-30}
CONVERT=$(realpath "$BUILD/tamrilo-convert")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -seed 12 -size 4000x3000 plasma:fractal -blur 0x2 -quality 90 "$work/foto.jpg"
/usr/bin/python3 - "$work" <<'PY'
import importlib.util, sys
from PIL import Image
found = importlib.util.spec_from_file_location("pictures", "tests/import/make-pictures.py")
pictures = importlib.util.module_from_spec(found)
found.loader.exec_module(pictures)
wide = pictures.icc_profile(pictures.colorants([(0.7347, 0.2653), (0.1596, 0.8404), (0.0366, 0.0001)]),
                            gamma=1.8)
Image.open(sys.argv[1] + "/foto.jpg").save(sys.argv[1] + "/foto-profile.jpg", quality=90, icc_profile=wide)
PY
/usr/bin/python3 - "$work/huge.png" <<'PY'
import struct, sys, zlib
W, H = 8192, 6144
def chunk(k, d):
    return struct.pack(">I", len(d)) + k + d + struct.pack(">I", zlib.crc32(k + d))
co = zlib.compressobj(9)
white = b"\0" + b"\xff" * (W // 8)
black = b"\0" + b"\0" * (W // 8)
data = b"".join(co.compress(black if H // 3 < y < H // 2 else white) for y in range(H)) + co.flush()
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 1, 0, 0, 0, 0))
            + chunk(b"IDAT", data) + chunk(b"IEND", b""))
PY
F="$work/foto.jpg"
PIL='from PIL import Image; import sys; Image.open(sys.argv[1]).convert("L").resize((240, 32)).convert("1")'
DRAFT='from PIL import Image; import sys; im = Image.open(sys.argv[1]); im.draft("L", (240, 32)); im.convert("L").resize((240, 32)).convert("1")'
hyperfine -N --warmup 3 --runs "$RUNS" --export-json "$work/times.json" \
    -n tamrilo "$CONVERT $F" \
    -n imagemagick "convert $F -resize 240x32 -monochrome pbm:-" \
    -n pillow "/usr/bin/python3 -c '$PIL' $F" \
    -n pillow-draft "/usr/bin/python3 -c '$DRAFT' $F" >/dev/null
/usr/bin/python3 - "$work/times.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
t = r["tamrilo"]
print("tamrilo-convert, 4000x3000 JPEG: %.1f ms (median)" % (t * 1e3))
for name, goal in (("imagemagick", 1 / 10), ("pillow", 1 / 4), ("pillow-draft", 1)):
    print("  / %-12s %7.1f ms  ratio %.3f  goal <= %.3f  %s" % (name, r[name] * 1e3, t / r[name], goal,
          "met" if t / r[name] <= goal else "NOT MET"))
PY
for f in foto.jpg foto-profile.jpg huge.png; do
    /usr/bin/time -f "peak memory, $f: %M KiB in %e s" "$CONVERT" "$work/$f" >/dev/null 2>"$work/err" ||
        true
    tail -1 "$work/err"
done

FLOOR=$(realpath "$BUILD/bench/decoder_floor")
/usr/bin/python3 - "$work" <<'PY'
import random, sys
from PIL import Image
rng = random.Random(32)
def photo(w, h):
    """Smooth colour areas with a fine grain, as a photo compresses."""
    small = Image.frombytes("RGB", (w // 40, h // 40), rng.randbytes(3 * (w // 40) * (h // 40)))
    img = small.resize((w, h), Image.BICUBIC)
    grain = Image.frombytes("L", (w, h), rng.randbytes(w * h)).point(lambda v: 255 if v > 230 else 0)
    return Image.composite(img.point(lambda v: min(255, v + 12)), img, grain)
photo(6000, 4000).save(sys.argv[1] + "/photo.png")
photo(4000, 3000).quantize(256).save(sys.argv[1] + "/photo.gif")
photo(3000, 2000).save(sys.argv[1] + "/photo.bmp")
PY
for kind in png gif bmp; do
    f="$work/photo.$kind"
    hyperfine -N --warmup 2 --runs "$RUNS" --export-json "$work/$kind.json" \
        -n tamrilo "$CONVERT $f" -n floor "$FLOOR $f" -n netpbm "${kind}topnm $f" \
        --output=null >/dev/null 2>&1
    /usr/bin/python3 - "$work/$kind.json" "$kind" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
r = {x["command"]: x["median"] for x in results}
# CPU time (user and system, means): a second thread lowers the wall time, not this.
cpu = {x["command"]: x["user"] + x["system"] for x in results}
t = r["tamrilo"]
print("%s photo: tamrilo-convert %.1f ms, decoding alone %.1f ms (ratio %.2f, goal <= 1.10 %s), "
      "%stopnm %.1f ms (ratio %.2f)" % (sys.argv[2].upper(), t * 1e3, r["floor"] * 1e3, t / r["floor"],
      "met" if t / r["floor"] <= 1.1 else "NOT MET", sys.argv[2], r["netpbm"] * 1e3, t / r["netpbm"]))
print("  CPU time: tamrilo-convert %.1f ms, decoding alone %.1f ms (ratio %.2f)"
      % (cpu["tamrilo"] * 1e3, cpu["floor"] * 1e3, cpu["tamrilo"] / cpu["floor"]))
PY
done
