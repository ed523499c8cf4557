#!/usr/bin/python3
"""Writes the pictures of the import tests into a folder: one black-and-white pattern of
240 x 32 points in every format and layout the import reads, its exact enlargements, and
damaged or unusual files. Made with Pillow, ImageMagick and netpbm from Debian, and by hand
where those write no such file.  Usage: make-pictures.py FOLDER"""
import io
import math
import os
import struct
import subprocess
import sys
import zlib

from PIL import Image

W, H = 240, 32


def dark(x, y):
    """The pattern of the tests: stripes, blocks, single points and noise."""
    if y < 4:
        return x % 2 == 0
    if y < 12:
        return 40 <= x < 120
    if y < 20:
        h = (((x * 7919 + y * 104729) & 0xFFFFFFFF) * 2654435761) & 0xFFFFFFFF
        return (h >> 29) & 1 == 1
    return x == y or x == 239 - y or x % 37 == 0


def pattern():
    img = Image.new("L", (W, H), 255)
    img.putdata([0 if dark(x, y) else 255 for y in range(H) for x in range(W)])
    return img


def photo(width, height):
    """A made-up colour photo: smooth hues, a dark corner, discs and fine stripes."""
    img = Image.new("RGB", (width, height))
    px = []
    for y in range(height):
        for x in range(width):
            u, v = x / width, y / height
            r = int(255 * (0.5 + 0.5 * math.sin(6.3 * u + 1.0)) * (1 - 0.6 * v))
            g = int(255 * u * v ** 0.5)
            b = int(255 * (0.5 + 0.5 * math.cos(9.0 * v + 4.0 * u)) * (0.3 + 0.7 * u))
            for cx, cy, rad, col in ((0.2, 0.5, 0.3, (250, 240, 30)), (0.7, 0.4, 0.25, (20, 40, 90))):
                if (u - cx) ** 2 * (width / height) ** 2 + (v - cy) ** 2 < rad ** 2:
                    r, g, b = col
            if u > 0.85 and x % 3 == 0:
                r, g, b = 255 - r, 255 - g, 255 - b
            px.append((r, g, b))
    img.putdata(px)
    return img


def icc_profile(colorants=None, gamma=None, table=None):
    """An ICC version 2 display profile of our own, white D50: RGB with the colorants (XYZ of the
    primaries, D50) or grey without them; the tone curve a gamma or a table of 16-bit values."""
    def s15(v):
        return struct.pack(">i", int(round(v * 65536)))

    def xyz(x, y, z):
        return b"XYZ " + bytes(4) + s15(x) + s15(y) + s15(z)

    def text(kind, t):
        t = t.encode() + b"\0"
        if kind == b"desc":
            return b"desc" + bytes(4) + struct.pack(">I", len(t)) + t + bytes(8) + bytes(3) + bytes(67)
        return b"text" + bytes(4) + t

    values = table if table is not None else []
    curve = b"curv" + bytes(4) + struct.pack(">I", 1 if gamma is not None else len(values))
    curve += struct.pack(">H", int(round(gamma * 256))) if gamma is not None else \
        b"".join(struct.pack(">H", v) for v in values)
    tags = [(b"desc", text(b"desc", "Tamrilo test profile")), (b"cprt", text(b"text", "No copyright")),
            (b"wtpt", xyz(0.9642, 1.0, 0.8249))]
    if colorants is None:
        tags.append((b"kTRC", curve))
    else:
        for sig, c in zip((b"rXYZ", b"gXYZ", b"bXYZ"), colorants):
            tags.append((sig, xyz(*c)))
        tags += [(b"rTRC", curve), (b"gTRC", curve), (b"bTRC", curve)]
    offset = 128 + 4 + 12 * len(tags)
    table_bytes, data = b"", b""
    for sig, body in tags:
        body += bytes(-len(body) % 4)
        table_bytes += sig + struct.pack(">II", offset + len(data), len(body))
        data += body
    size = offset + len(data)
    head = struct.pack(">I", size) + bytes(4) + struct.pack(">I", 0x02100000) + b"mntr"
    head += (b"GRAY" if colorants is None else b"RGB ") + b"XYZ " + bytes(12) + b"acsp" + bytes(24)
    head += bytes(4) + s15(0.9642) + s15(1.0) + s15(0.8249) + bytes(4) + bytes(16) + bytes(28)
    return head + struct.pack(">I", len(tags)) + table_bytes + data


def colorants(primaries):
    """XYZ of the primaries (x, y) for white D50, each scaled so that they add up to the white."""
    wx, wy = 0.3457, 0.3585
    white = (wx / wy, 1.0, (1 - wx - wy) / wy)
    cols = [(x / y, 1.0, (1 - x - y) / y) for x, y in primaries]
    # Solve cols^T * s = white for the scales s (Cramer's rule).
    m = [[cols[j][i] for j in range(3)] for i in range(3)]

    def det(a):
        return (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
                + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]))
    d = det(m)
    scales = []
    for k in range(3):
        mk = [row[:] for row in m]
        for i in range(3):
            mk[i][k] = white[i]
        scales.append(det(mk) / d)
    return [tuple(v * sc for v in c) for c, sc in zip(cols, scales)]


def srgb_to_light(v):
    v /= 255
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def light_to_srgb(v):
    return 12.92 * v if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055


# The eight EXIF orientations: how the upright picture is stored, so that a viewer that turns
# it as the orientation says shows it upright again.
STORED = {1: None, 2: Image.Transpose.FLIP_LEFT_RIGHT, 3: Image.Transpose.ROTATE_180,
          4: Image.Transpose.FLIP_TOP_BOTTOM, 5: Image.Transpose.TRANSPOSE, 6: Image.Transpose.ROTATE_90,
          7: Image.Transpose.TRANSVERSE, 8: Image.Transpose.ROTATE_270}


def run(args, stdin=None):
    return subprocess.run(args, input=stdin, stdout=subprocess.PIPE, check=True).stdout


def pcx(width, height, bits, planes, rows, palette16=b""):
    """A PCX file of our own, for layouts that the tools do not write; rows are byte lines."""
    bpl = len(rows[0]) // planes
    head = bytearray(128)
    head[0:4] = bytes([0x0A, 5, 1, bits])
    struct.pack_into("<HHHH", head, 4, 0, 0, width - 1, height - 1)
    head[16:16 + len(palette16)] = palette16
    head[65] = planes
    struct.pack_into("<HH", head, 66, bpl, 1)
    out = bytearray(head)
    for row in rows:
        for b in row:
            if b >= 0xC0:
                out.append(0xC1)
            out.append(b)
    return bytes(out)


def packed(levels, bits):
    """Points of one row packed at `bits` each, padded to an even number of bytes."""
    per = 8 // bits
    out = bytearray()
    for k in range(0, len(levels), per):
        b = 0
        for j in range(per):
            v = levels[k + j] if k + j < len(levels) else 0
            b |= v << (8 - bits * (j + 1))
        out.append(b)
    if len(out) % 2:
        out.append(0)
    return bytes(out)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_of(width, height, rows=None, depth=8, colour=0):
    raw = rows if rows is not None else b"".join(b"\x00" + b"\xff" * width for _ in range(min(height, 4)))
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", zlib.compress(raw))
            + png_chunk(b"IEND", b""))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def save(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    def pil(name, img, fmt, **kw):
        buf = io.BytesIO()
        img.save(buf, fmt, **kw)
        save(name, buf.getvalue())

    grey = pattern()
    bw = grey.convert("1", dither=Image.Dither.NONE)
    rgb = grey.convert("RGB")
    # White made transparent: laid on white, it is the same picture.
    rgba = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    rgba.putdata([(0, 0, 0, 255) if dark(x, y) else (0, 0, 0, 0) for y in range(H) for x in range(W)])
    palette = grey.convert("P")

    # The same points in every format: these must give the lines of the one-bit PCX.
    pil("exact-1bit.png", bw, "PNG")
    pil("exact-grey.png", grey, "PNG")
    pil("exact-rgb.png", rgb, "PNG")
    pil("exact-rgba.png", rgba, "PNG")
    pil("exact-palette-trns.png", palette, "PNG", transparency=255)
    pil("exact-16bit.png", grey.convert("I").point(lambda v: v * 257), "PNG")
    save("exact-interlaced.png", run(["convert", "png:-", "-interlace", "PNG", "png:-"],
                                     io_bytes(grey, "PNG")))
    pil("exact.gif", palette, "GIF")
    frames = [palette, Image.eval(grey, lambda v: 255 - v).convert("P")]
    pil("exact-animated.gif", frames[0], "GIF", save_all=True, append_images=frames[1:], duration=100)
    pil("exact-1bit.bmp", bw, "BMP")
    pil("exact-8bit.bmp", grey, "BMP")
    pil("exact-24bit.bmp", rgb, "BMP")
    save("exact-rle8.bmp", run(["convert", "png:-", "-type", "palette", "-compress", "RLE", "bmp3:-"],
                               io_bytes(grey, "PNG")))
    save("exact-32bit-alpha.bmp", run(["convert", "png:-", "bmp:-"], io_bytes(rgba, "PNG")))
    save("exact-topdown.bmp", bmp_top_down(rgb))
    pil("exact-raw.pbm", bw, "PPM")
    pil("exact-raw.pgm", grey, "PPM")
    pil("exact-raw.ppm", rgb, "PPM")
    save("exact-plain.pbm", run(["pnmtoplainpnm"], io_bytes(bw, "PPM")))
    save("exact-plain.pgm", run(["pnmtoplainpnm"], io_bytes(grey, "PPM")))
    save("exact-plain.ppm", run(["pnmtoplainpnm"], io_bytes(rgb, "PPM")))
    save("exact-16bit.pgm", run(["pamdepth", "65535"], io_bytes(grey, "PPM")))
    save("exact.pam", pam(rgb.tobytes(), 3, "RGB"))
    save("exact-alpha.pam", pam(rgba.tobytes(), 4, "RGB_ALPHA"))
    pil("exact-8bit.pcx", grey, "PCX")
    pil("exact-24bit.pcx", rgb, "PCX")
    for bits, planes in ((2, 1), (4, 1), (1, 4)):
        levels = [[0 if dark(x, y) else (1 << (bits * planes)) - 1 for x in range(W)] for y in range(H)]
        if planes == 1:
            rows = [packed(r, bits) for r in levels]
        else:
            rows = [b"".join(packed([(v >> p) & 1 for v in r], 1) for p in range(planes)) for r in levels]
        colours = 1 << (bits * planes)
        pal = b"".join(bytes([255 * k // (colours - 1)] * 3) for k in range(colours))
        save("exact-%dbit-%dplane.pcx" % (bits, planes), pcx(W, H, bits, planes, rows, pal))
    for k in (2, 3, 4):
        pil("exact-x%d.png" % k, bw.resize((W * k, H * k), Image.Resampling.NEAREST), "PNG")
        pil("exact-x%d.bmp" % k, rgb.resize((W * k, H * k), Image.Resampling.NEAREST), "BMP")

    # WebP and TIFF without loss: the same points. An animation gives its first frame.
    pil("exact-lossless.webp", rgb, "WEBP", lossless=True)
    pil("exact-animated.webp", rgb, "WEBP", lossless=True, save_all=True,
        append_images=[Image.eval(rgb, lambda v: 255 - v)], duration=100)
    pil("exact-grey.tif", grey, "TIFF")
    pil("exact-1bit-g4.tif", bw, "TIFF", compression="group4")
    pil("exact-palette.tif", palette, "TIFF")
    pil("exact-rgb-lzw.tif", rgb, "TIFF", compression="tiff_lzw")
    pil("exact-cmyk.tif", rgb.convert("CMYK"), "TIFF")
    wide = Image.frombytes("I;16", (W, H), b"".join(struct.pack("<H", v * 257) for v in grey.getdata()))
    pil("exact-16bit.tif", wide, "TIFF")
    save("exact-tiled.tif", run(["convert", "png:-", "-define", "tiff:tile-geometry=64x16", "tiff:-"],
                                io_bytes(rgb, "PNG")))
    # Stored turned a quarter to the left, with the orientation that turns it upright.
    pil("exact-orient-6.tif", rgb.transpose(Image.Transpose.ROTATE_90), "TIFF", tiffinfo={274: 6})

    # Photos of three shapes in every kind, for the converter's table of imports.
    for shape, (w, h) in (("landscape", (320, 240)), ("portrait", (240, 320)), ("square", (300, 300))):
        img = photo(w, h)
        pil("shape-%s.png" % shape, img, "PNG")
        pil("shape-%s.jpg" % shape, img, "JPEG", quality=90)
        pil("shape-%s.gif" % shape, img.quantize(64), "GIF")
        pil("shape-%s.bmp" % shape, img, "BMP")
        pil("shape-%s.webp" % shape, img, "WEBP", lossless=True)
        pil("shape-%s.tif" % shape, img, "TIFF", compression="tiff_lzw")
        for kind in ("heic", "avif"):
            save("shape-%s.%s" % (shape, kind),
                 run(["convert", "png:-", "-quality", "100", kind + ":-"], io_bytes(img, "PNG")))

    # Lossy: at most 1 % of the points may differ.
    pil("near-q100.jpg", rgb, "JPEG", quality=100, subsampling=0)
    pil("near-grey.jpg", grey, "JPEG", quality=100)
    pil("near-progressive.jpg", rgb, "JPEG", quality=100, subsampling=0, progressive=True)
    pil("near-cmyk.jpg", rgb.convert("CMYK"), "JPEG", quality=100, subsampling=0)
    for kind in ("heic", "avif"):
        save("near-q100." + kind, run(["convert", "png:-", "-quality", "100", kind + ":-"],
                                      io_bytes(rgb, "PNG")))

    # Colour and grey pictures whose lines in the sRGB tone are fixed in tests/data/srgb-lines.txt.
    col = photo(480, 90)
    pil("tone-photo.png", col, "PNG")
    pil("tone-photo.jpg", col, "JPEG", quality=90)
    pil("tone-photo-cmyk.jpg", col.convert("CMYK"), "JPEG", quality=90)
    pil("tone-photo.gif", col.quantize(64), "GIF")
    pil("tone-photo.bmp", col, "BMP")
    pil("tone-photo.pcx", col.quantize(256), "PCX")
    see = col.convert("RGBA")
    see.putalpha(Image.linear_gradient("L").rotate(90).resize(col.size))
    pil("tone-photo-alpha.png", see, "PNG")
    ramp = Image.new("I", (300, 40))
    ramp.putdata([(x * 65535 // 299 + y * 97) % 65536 for y in range(40) for x in range(300)])
    save("tone-ramp16.pgm", b"P5\n300 40\n65535\n" + b"".join(struct.pack(">H", v) for v in ramp.getdata()))
    pil("tone-ramp16.png", ramp, "PNG")

    # EXIF orientations: stored turned, with (orient-) and without (stored-) the orientation.
    for value, method in STORED.items():
        stored = bw if method is None else bw.transpose(method)
        exif = Image.Exif()
        exif[0x0112] = value
        pil("orient-%d.png" % value, stored, "PNG", exif=exif.tobytes())
        pil("orient-%d.jpg" % value, stored.convert("L"), "JPEG", quality=100, exif=exif.tobytes())
        pil("stored-%d.png" % value, stored, "PNG")

    # Colour profiles: the photo converted into a wide space with gamma 1.8 (the primaries of
    # ROMM RGB) and into linear grey, each with its profile embedded.
    from PIL import ImageCms
    wide = icc_profile(colorants([(0.7347, 0.2653), (0.1596, 0.8404), (0.0366, 0.0001)]), gamma=1.8)
    srgb = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB"))
    # Without the fine stripes, which JPEG blurs.
    smooth = col.crop((0, 0, 400, 90))
    into_wide = ImageCms.profileToProfile(smooth, srgb, ImageCms.ImageCmsProfile(io.BytesIO(wide)),
                                         outputMode="RGB")
    pil("profile-wide.png", into_wide, "PNG", icc_profile=wide)
    pil("profile-wide.jpg", into_wide, "JPEG", quality=100, subsampling=0, icc_profile=wide)
    pil("profile-srgb-photo.png", smooth, "PNG")
    flat_grey = col.convert("L")
    pil("profile-srgb-grey.png", flat_grey, "PNG")
    linear_grey = Image.new("I", flat_grey.size)
    linear_grey.putdata([int(round(65535 * srgb_to_light(v))) for v in flat_grey.getdata()])
    save("profile-linear-grey.png", with_iccp(io_bytes(linear_grey, "PNG"), icc_profile(gamma=1.0)))
    pil("profile-described-srgb.png", col, "PNG", icc_profile=srgb.tobytes())
    save("profile-srgb.icc", srgb.tobytes())
    save("profile-wide.icc", wide)
    sampled = [int(round(65535 * srgb_to_light(255 * k / 1023))) for k in range(1024)]
    # sRGB's colorants adapted to D50, as profiles carry them, rounded to four places.
    srgb_primaries = [(0.4361, 0.2225, 0.0139), (0.3851, 0.7169, 0.0971), (0.1431, 0.0606, 0.7141)]
    save("profile-sampled-srgb.icc", icc_profile(srgb_primaries, table=sampled))
    save("profile-gamma22.icc", icc_profile(srgb_primaries, gamma=2.2))
    save("profile-sampled-grey.icc", icc_profile(table=sampled))
    pil("bad-profile.jpg", col, "JPEG", quality=90, icc_profile=b"\0" * 300)
    save("bad-profile-piece.jpg", jpeg_with_segment(read(out, "tone-photo.jpg"), 0xE2,
                                                    b"ICC_PROFILE\0\x01\x02" + wide[:200]))
    save("bad-exif.jpg", jpeg_with_segment(read(out, "tone-photo.jpg"), 0xE1, b"Exif\0\0MM\0*\0\0\xff\xff"))
    pil("tone-dark.png", flat_grey.point(lambda v: 12 + v * 40 // 255), "PNG")
    # Small ones for the fuzzer's seeds.
    tiny = into_wide.resize((40, 9))
    pil("small-profile-wide.png", tiny, "PNG", icc_profile=wide)
    pil("small-profile-wide.jpg", tiny, "JPEG", quality=80, icc_profile=wide)
    pil("small-profile-cmyk.jpg", tiny.convert("CMYK"), "JPEG", quality=80,
        icc_profile=icc_profile(gamma=1.0))
    save("small-profile-grey16.png", with_iccp(io_bytes(linear_grey.resize((40, 9)), "PNG"),
                                               icc_profile(gamma=1.0)))
    exif = Image.Exif()
    exif[0x0112] = 6
    pil("small-orient-6.jpg", tiny, "JPEG", quality=80, exif=exif.tobytes())

    # Damaged and unusual files.
    good_png = io_bytes(grey, "PNG")
    save("bad-truncated.png", good_png[: len(good_png) // 2])
    crc = bytearray(good_png)
    crc[29] ^= 0xFF  # IHDR's CRC
    save("bad-crc.png", bytes(crc))
    save("bad-truncated.jpg", read(out, "near-q100.jpg")[:900])
    progressive = read(out, "near-progressive.jpg")
    save("bad-cut-progressive.jpg", progressive[: len(progressive) * 6 // 10])
    rle = read(out, "exact-rle8.bmp")
    save("bad-truncated-rle.bmp", rle[: struct.unpack_from("<I", rle, 10)[0] + 20])  # in row 1
    save("bad-truncated.gif", read(out, "exact.gif")[:400])
    save("bad-zero-width.png", png_of(0, 32))
    save("bad-zero-height.bmp", bmp_header(240, 0))
    pil("odd-1x1.png", Image.new("L", (1, 1), 0), "PNG")
    pil("odd-65535x1.png", Image.new("L", (65535, 1), 0), "PNG")
    save("bad-huge.png", png_of(1000000, 1000000))
    save("bad-wide.png", png_of(1000001, 1))
    save("bad-huge.pgm", b"P5\n4000000000 4000000000\n255\n" + b"\0" * 100)
    save("bad-huge.gif", b"GIF89a" + struct.pack("<HHBBB", 65535, 65535, 0, 0, 0) + b"\x2c"
         + struct.pack("<HHHHB", 0, 0, 65535, 65535, 0) + b"\x08\x02\x4c\x01\x00\x3b")
    save("bad-huge.jpg", jpeg_with_size(read(out, "near-progressive.jpg"), 65000, 65000))
    save("bad-truncated.webp", read(out, "exact-lossless.webp")[:60])
    save("bad-truncated.tif", read(out, "exact-rgb-lzw.tif")[:300])
    save("bad-truncated.heic", read(out, "near-q100.heic")[:400])
    # Known kinds that are not read, and a text file named like a PNG.
    save("unread.psd", b"8BPS\0\1" + b"\0" * 40)
    save("unread.pdf", b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    save("unread.svg", b'<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg"/>\n')
    save("unread.jp2", b"\0\0\0\x0CjP  \r\n\x87\n" + b"\0" * 40)
    save("unread-text.png", "Keine Grafik, nur Text: Grüße.\n".encode())


def io_bytes(img, fmt, **kw):
    buf = io.BytesIO()
    img.save(buf, fmt, **kw)
    return buf.getvalue()


def read(out, name):
    with open(os.path.join(out, name), "rb") as f:
        return f.read()


def pam(data, depth, tuple_type):
    head = "P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n" % (W, H, depth, tuple_type)
    return head.encode() + data


def bmp_header(width, height, bits=24, data_size=0):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, data_size, 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + data_size, 0, 0, 54) + info


def bmp_top_down(img):
    stride = (W * 3 + 3) // 4 * 4
    rows = b""
    for y in range(H):
        row = b"".join(bytes(img.getpixel((x, y))[::-1]) for x in range(W))
        rows += row + b"\0" * (stride - len(row))
    return bmp_header(W, -H, 24, len(rows)) + rows


def with_iccp(png, profile):
    """The PNG with an iCCP chunk before its image data."""
    at = png.index(b"IDAT") - 4
    body = b"test\0\0" + zlib.compress(profile)
    return png[:at] + png_chunk(b"iCCP", body) + png[at:]


def jpeg_with_segment(data, marker, body):
    """The JPEG with one more segment after its start of image."""
    return data[:2] + bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body + data[2:]


def jpeg_with_size(data, width, height):
    """The same file with the frame header claiming another size."""
    out = bytearray(data)
    k = 2
    while k < len(out):
        marker = out[k + 1]
        length = struct.unpack(">H", out[k + 2:k + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            struct.pack_into(">HH", out, k + 5, height, width)
            break
        k += 2 + length
    return bytes(out)


if __name__ == "__main__":
    main()
