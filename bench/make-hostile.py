#!/usr/bin/python3
"""Writes hostile pictures into a folder: small files that cost a decoder far more memory or
work than their size suggests (decompression, scan, frame, run and header bombs), and files
at the import's limits. Made from scratch with the standard library and Pillow.

  make-hostile.py FOLDER           the bench's set (380 MB, ten seconds to make)
  make-hostile.py --quick FOLDER   small variants of each kind, for the tests
  make-hostile.py --seeds FOLDER   tiny ones, for the fuzzer's corpus

Every file is listed with what it is on standard output: NAME<TAB>DESCRIPTION."""
import io
import os
import struct
import sys
import zlib

MIB = 1 << 20


# --- PNG --------------------------------------------------------------------------------------

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def zlib_of_repeats(parts):
    """A zlib stream of parts, a list of (bytes, count), without compressing every copy:
    after a full flush deflate starts afresh, so equal input gives equal output."""
    comp = zlib.compressobj(9, zlib.DEFLATED, -15)
    out = [b"\x78\xda"]
    adler = 1
    for data, count in parts:
        if count == 0:
            continue
        block = comp.compress(data) + comp.flush(zlib.Z_FULL_FLUSH)
        again = comp.compress(data) + comp.flush(zlib.Z_FULL_FLUSH)
        assert block == again
        out.append(block * count)
        for _ in range(count):
            adler = zlib.adler32(data, adler)
    out.append(comp.flush())
    out.append(struct.pack(">I", adler))
    return b"".join(out)


def rows_of(row, count, batch=1 << 22):
    """count equal rows as (bytes, count) parts of about batch bytes each."""
    per = max(1, batch // len(row))
    parts = [(row * per, count // per)]
    if count % per:
        parts.append((row * (count % per), 1))
    return parts


def png(width, height, depth=8, colour=0, value=0, interlaced=False, extra=b""):
    """A picture of one value throughout (0: black), any size, in a small file."""
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]

    def row(w):
        if depth < 8:
            return b"\0" + (b"\xff" if value else b"\0") * ((w * depth + 7) // 8)
        sample = bytes([value]) if depth == 8 else struct.pack(">H", value * 257)
        opaque = b"\xff" * (depth // 8)
        point = sample * channels if colour in (0, 2) else sample * (channels - 1) + opaque
        return b"\0" + point * w

    parts = []
    if interlaced:
        for sx, sy, dx, dy in ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4),
                               (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)):
            w = (width - sx + dx - 1) // dx if width > sx else 0
            h = (height - sy + dy - 1) // dy if height > sy else 0
            if w and h:
                parts += rows_of(row(w), h)
    else:
        parts = rows_of(row(width), height)
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlaced else 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra
            + png_chunk(b"IDAT", zlib_of_repeats(parts)) + png_chunk(b"IEND", b""))


def png_text_bomb(chunks, kind=b"zTXt", size=4 * MIB - 1024):
    """A small picture behind text chunks that each inflate to size bytes (just below the
    4 MiB that libpng was allowed to allocate for one chunk)."""
    packed = zlib.compress(b"\0" * size, 9)
    if kind == b"zTXt":
        one = png_chunk(b"zTXt", b"Comment\0\0" + packed)
    elif kind == b"tEXt":  # kept as it stands
        one = png_chunk(b"tEXt", b"Comment\0" + b"a" * size)
    else:  # a compressed iTXt
        one = png_chunk(b"iTXt", b"Comment\0\1\0\0\0" + packed)
    return png(240, 32, value=255, extra=one * chunks)


def png_splt_bomb(chunks, size):
    """sPLT chunks of size bytes each, kept whole by a reader that stores them."""
    entries = b"\0\0\0\0\0\0" * (size // 6)
    one = png_chunk(b"sPLT", b"p\0\x08" + entries)
    return png(240, 32, value=255, extra=one * chunks)


def png_with_profile(size):
    """A picture with a colour profile chunk of size bytes (random, so it stays that size)."""
    data = os.urandom(size)
    return png(240, 32, value=255, extra=png_chunk(b"iCCP", b"Profil\0\0" + zlib.compress(data, 0)))


# --- JPEG -------------------------------------------------------------------------------------

def jpeg_segments(data):
    """The file split into (marker, bytes from the marker to the next one)."""
    out = []
    pos = 2
    while pos < len(data):
        assert data[pos] == 0xFF
        marker = data[pos + 1]
        if marker == 0xD9:
            out.append((marker, data[pos:pos + 2]))
            break
        length = struct.unpack_from(">H", data, pos + 2)[0]
        end = pos + 2 + length
        if marker == 0xDA:  # entropy data up to the next marker that is not RST or stuffing
            while not (data[end] == 0xFF and data[end + 1] not in (0x00, *range(0xD0, 0xD8))):
                end += 1
        out.append((marker, data[pos:end]))
        pos = end
    return out


def pillow_progressive(width, height, mode="L"):
    from PIL import Image
    buf = io.BytesIO()
    Image.new(mode, (width, height), 90 if mode == "L" else (90, 120, 150)).save(
        buf, "JPEG", quality=90, progressive=True)
    return buf.getvalue()


def jpeg_repeated_last_scan(width, height, repeats, mode="L", total=None):
    """A progressive JPEG whose last scan comes repeats more times (or as often as makes total
    scans): each one decodes every block again."""
    segments = jpeg_segments(pillow_progressive(width, height, mode))
    last = max(k for k, (m, _) in enumerate(segments) if m == 0xDA)
    if total is not None:
        repeats = total - sum(1 for m, _ in segments if m == 0xDA)
    body = b"".join(s for _, s in segments[:last])
    return b"\xff\xd8" + body + segments[last][1] * (repeats + 1) + b"\xff\xd9"


def jpeg_segment(marker, payload):
    return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload


def jpeg_arithmetic_scans(width, height, components, scans):
    """A progressive arithmetic-coded JPEG made by hand: a DC scan, then AC scans without any
    entropy data. Running out of data is legal in arithmetic coding, so each scan decodes
    every block of its component as if it were full of data."""
    dqt = jpeg_segment(0xDB, b"\x00" + b"\x01" * 64)
    sof = struct.pack(">BHHB", 8, height, width, components)
    for c in range(components):
        sof += bytes([c + 1, 0x11, 0])
    out = b"\xff\xd8" + dqt + jpeg_segment(0xCA, sof)
    dc = bytes([components]) + b"".join(bytes([c + 1, 0x00]) for c in range(components))
    out += jpeg_segment(0xDA, dc + b"\x00\x00\x00")
    for k in range(scans - 1):
        out += jpeg_segment(0xDA, bytes([1, k % components + 1, 0x00, 1, 63, 0x00]))
    return out + b"\xff\xd9"


def jpeg_flat_baseline(width, height, components=1, luma_sampling=0x11):
    """A baseline JPEG of one flat colour with one-bit Huffman codes: two bits a block, so a
    grey picture of the largest size JPEG allows fits in 16 MiB."""
    dqt = jpeg_segment(0xDB, b"\x00" + b"\x01" * 64)
    sof = struct.pack(">BHHB", 8, height, width, components)
    for c in range(components):
        sof += bytes([c + 1, luma_sampling if c == 0 else 0x11, 0])
    # Class 0 and 1, table 0: one code of one bit, for category 0 (DC) and EOB (AC).
    dht = jpeg_segment(0xC4, b"\x00" + b"\x01" + b"\x00" * 15 + b"\x00"
                       + b"\x10" + b"\x01" + b"\x00" * 15 + b"\x00")
    sos = jpeg_segment(0xDA, bytes([components]) + b"".join(bytes([c + 1, 0x00]) for c in range(components))
                       + b"\x00\x3f\x00")
    h, v = luma_sampling >> 4, luma_sampling & 15
    if components == 1:
        h = v = 1
    mcus = ((width + 8 * h - 1) // (8 * h)) * ((height + 8 * v - 1) // (8 * v))
    blocks = mcus * (h * v + components - 1)
    return (b"\xff\xd8" + dqt + jpeg_segment(0xC0, sof) + dht + sos + b"\0" * ((2 * blocks + 7) // 8)
            + b"\xff\xd9")


# --- GIF --------------------------------------------------------------------------------------

def gif_lzw_one_colour(points, min_size=2):
    """LZW codes for points of colour 0, each code as long as the table allows (a string of
    up to 4091 points), without clearing the full table; split into GIF's sub-blocks."""
    clear = 1 << min_size
    bits = min_size + 1
    running = clear + 2  # the decoder's next code, tracked as it tracks it
    top = 1 << bits
    out = bytearray()
    acc = 0
    nacc = 0

    def emit(code):
        nonlocal acc, nacc, bits, running, top
        acc |= code << nacc
        nacc += bits
        while nacc >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nacc -= 8
        if running < 4097:
            running += 1
            if running > top and bits < 12:
                top <<= 1
                bits += 1

    emit(clear)
    bits, running, top = min_size + 1, clear + 2, 1 << (min_size + 1)
    left = points
    length = 1
    code = 0
    while left > 0:
        emit(code)
        left -= length
        if clear + 1 + length < 4096:  # the next string is one longer, and new
            length += 1
            code = clear + length
    # The end code is sent with the width of the code after it.
    emit(clear + 1)
    if nacc:
        out.append(acc & 0xFF)
    blocks = bytearray([min_size])
    for k in range(0, len(out), 255):
        piece = out[k:k + 255]
        blocks.append(len(piece))
        blocks += piece
    blocks.append(0)
    return bytes(blocks)


def gif(screen_w, screen_h, frame_w, frame_h, interlaced=False, rows=None, top=0):
    """A GIF of colour 0 (black) in a frame at the screen's left edge, top rows down; rows
    limits the data to so many of the frame's rows (the rest is cut off)."""
    head = b"GIF89a" + struct.pack("<HHBBB", screen_w, screen_h, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
    desc = b"\x2c" + struct.pack("<HHHHB", 0, top, frame_w, frame_h, 0x40 if interlaced else 0)
    points = frame_w * (frame_h if rows is None else rows)
    return head + desc + gif_lzw_one_colour(points) + b"\x3b"


# --- BMP --------------------------------------------------------------------------------------

def bmp_rle8(width, height, data):
    palette = b"\xff\xff\xff\0" + b"\0\0\0\0"
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(data), 2835, 2835, 2, 0)
    offset = 14 + 40 + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + palette + data


def bmp_dark_rows(width, height):
    """Every row dark, in runs of 255 points, then its row end."""
    row = b"\xff\x01" * (width // 255) + (bytes([width % 255, 1]) if width % 255 else b"") + b"\0\0"
    return bmp_rle8(width, height, row * height + b"\0\1")


def bmp_runs_past_end(width, height, size):
    """Runs of 255 dark points in the first row, far past its end."""
    return bmp_rle8(width, height, b"\xff\x01" * ((size - 80) // 2) + b"\0\1")


def bmp_jumps(width, height, size):
    """Jumps of 255 points to the right within the first row, far past its end."""
    return bmp_rle8(width, height, b"\0\2\xff\0" * ((size - 80) // 4) + b"\0\1")


def bmp_row_ends(width, height):
    """Nothing but row ends: every row light."""
    return bmp_rle8(width, height, b"\0\0" * height + b"\0\1")


def bmp_one_bit(width, height):
    stride = (width + 31) // 32 * 4
    palette = b"\0\0\0\0" + b"\xff\xff\xff\0"
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, stride * height, 2835, 2835, 2, 0)
    offset = 14 + 40 + len(palette)
    return (b"BM" + struct.pack("<IHHI", offset + stride * height, 0, 0, offset) + info + palette
            + b"\0" * (stride * height))


# --- netpbm and PCX ---------------------------------------------------------------------------

def pam_long_word(size):
    return b"P7\n" + b"W" * size + b"\nENDHDR\n"


def pam_long_tupltype(size):
    return (b"P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE " + b"A" * size
            + b"\nENDHDR\n\0")


def netpbm_long_comment(size):
    return b"P5\n#" + b"c" * size + b"\n1 1\n255\n\0"


def netpbm_long_number(size):
    return b"P5\n" + b"9" * size + b" 1\n255\n\0"


def pbm_raw(width, height):
    return b"P4\n%d %d\n" % (width, height) + b"\xff" * ((width + 7) // 8 * height)


def pcx_runs(width, height):
    """An 8-bit PCX whose lines are runs of 63 dark points, with a grey palette."""
    head = bytearray(128)
    head[0:4] = bytes([0x0A, 5, 1, 8])
    struct.pack_into("<HHHH", head, 4, 0, 0, width - 1, height - 1)
    head[65] = 1
    struct.pack_into("<HH", head, 66, width, 1)
    line = b"\xff\x00" * (width // 63) + (bytes([0xC0 | width % 63, 0]) if width % 63 else b"")
    return bytes(head) + line * height + b"\x0c" + bytes(b for k in range(256) for b in (k, k, k))


# --- the sets ---------------------------------------------------------------------------------

def full_set():
    """The table's bombs, then pictures at the limits (2^27 points, 2^30 for a JPEG, 50 scans)."""
    return [
        ("png-ztxt-990x4MiB.png", "PNG, 990 zTXt chunks of 4 MiB each", lambda: png_text_bomb(990)),
        ("png-itxt-990x4MiB.png", "PNG, 990 compressed iTXt chunks of 4 MiB each",
         lambda: png_text_bomb(990, b"iTXt")),
        ("png-text-7x4MiB.png", "PNG, 7 tEXt chunks of 4 MiB each",
         lambda: png_text_bomb(7, b"tEXt")),
        ("png-splt-30x1MiB.png", "PNG, 30 sPLT chunks of 1 MiB each",
         lambda: png_splt_bomb(30, MIB)),
        ("png-30000sq.png", "PNG 30000 x 30000, one colour", lambda: png(30000, 30000)),
        ("png-30000sq-interlaced.png", "PNG 30000 x 30000, one colour, interlaced",
         lambda: png(30000, 30000, interlaced=True)),
        ("png-1000000x1000.png", "PNG 1000000 x 1000, one colour", lambda: png(1000000, 1000)),
        ("png-15000sq-rgba16.png", "PNG 15000 x 15000 RGBA 16-bit",
         lambda: png(15000, 15000, 16, 6)),
        ("jpeg-4000sq-1000scans.jpg", "progressive JPEG 4000 x 4000, last scan 1,000 times",
         lambda: jpeg_repeated_last_scan(4000, 4000, 1000)),
        ("jpeg-4000sq-10000scans.jpg", "progressive JPEG 4000 x 4000, last scan 10,000 times",
         lambda: jpeg_repeated_last_scan(4000, 4000, 10000)),
        ("jpeg-arith-4000sq-1000scans.jpg", "arithmetic progressive JPEG 4000 x 4000, 1,000 scans",
         lambda: jpeg_arithmetic_scans(4000, 4000, 1, 1000)),
        ("jpeg-arith-colour-2000sq-5000scans.jpg",
         "arithmetic progressive JPEG, colour 2000 x 2000, 5,000 scans",
         lambda: jpeg_arithmetic_scans(2000, 2000, 3, 5000)),
        ("jpeg-65500sq-baseline.jpg", "baseline JPEG 65500 x 65500, flat",
         lambda: jpeg_flat_baseline(65500, 65500)),
        ("gif-screen1-frame65535sq.gif", "GIF, screen 1 x 1, frame 65535 x 65535",
         lambda: gif(1, 1, 65535, 65535)),
        ("gif-screen1-frame65535sq-interlaced.gif",
         "GIF, screen 1 x 1, interlaced frame 65535 x 65535",
         lambda: gif(1, 1, 65535, 65535, interlaced=True)),
        ("gif-screen65535x16-interlaced.gif",
         "GIF, screen 65535 x 16, interlaced frame 65535 x 65535",
         lambda: gif(65535, 16, 65535, 65535, interlaced=True)),
        ("gif-31622sq.gif", "GIF 31622 x 31622", lambda: gif(31622, 31622, 31622, 31622)),
        ("bmp-rle8-1000000x1000-dark.bmp", "BMP RLE8 1000000 x 1000, dark runs to the row ends",
         lambda: bmp_dark_rows(1000000, 1000)),
        ("bmp-rle8-1x1-32MiB-runs.bmp", "BMP RLE8 1 x 1 with 32 MiB of runs",
         lambda: bmp_runs_past_end(1, 1, 32 * MIB)),
        ("bmp-rle8-1x1-32MiB-jumps.bmp", "BMP RLE8 1 x 1 with 32 MiB of jumps",
         lambda: bmp_jumps(1, 1, 32 * MIB)),
        ("bmp-rle8-1000000x50-row-ends.bmp", "BMP RLE8 1000000 x 50, row ends only",
         lambda: bmp_row_ends(1000000, 50)),
        ("pam-32MiB-word.pam", "PAM with a header word of 32 MiB",
         lambda: pam_long_word(32 * MIB - 16)),
        ("pam-32MiB-tupltype.pam", "PAM with a TUPLTYPE of 32 MiB",
         lambda: pam_long_tupltype(32 * MIB - 80)),
        ("pgm-32MiB-comment.pgm", "PGM with a comment of 32 MiB",
         lambda: netpbm_long_comment(32 * MIB - 32)),
        ("pgm-32MiB-number.pgm", "PGM with a width of 32 MiB of digits",
         lambda: netpbm_long_number(32 * MIB - 32)),
        ("pbm-16384x16380.pbm", "raw PBM 16384 x 16380 (32 MiB)", lambda: pbm_raw(16384, 16380)),
        # At the limits.
        ("png-16384x8192.png", "PNG 16384 x 8192 (2^27 points), one colour",
         lambda: png(16384, 8192)),
        ("png-16384x8192-interlaced.png", "PNG 16384 x 8192, interlaced",
         lambda: png(16384, 8192, interlaced=True)),
        ("png-16384x8192-rgba16.png", "PNG 16384 x 8192 RGBA 16-bit (beyond 2^26 at 16 bits)",
         lambda: png(16384, 8192, 16, 6)),
        ("png-8192sq-rgba16.png", "PNG 8192 x 8192 RGBA 16-bit (2^26 points)",
         lambda: png(8192, 8192, 16, 6)),
        ("png-8192sq-rgba16-interlaced.png", "PNG 8192 x 8192 RGBA 16-bit, interlaced",
         lambda: png(8192, 8192, 16, 6, interlaced=True)),
        ("jpeg-4500sq-50scans.jpg", "progressive JPEG 4500 x 4500, 50 scans",
         lambda: jpeg_repeated_last_scan(4500, 4500, 0, total=50)),
        ("jpeg-arith-4500sq-50scans.jpg", "arithmetic progressive JPEG 4500 x 4500, 50 scans",
         lambda: jpeg_arithmetic_scans(4500, 4500, 1, 50)),
        ("jpeg-32768sq-baseline.jpg", "baseline JPEG 32768 x 32768 (2^30 points), flat",
         lambda: jpeg_flat_baseline(32768, 32768)),
        ("jpeg-32768sq-colour.jpg", "baseline JPEG 32768 x 32768, colour 4:2:0, flat",
         lambda: jpeg_flat_baseline(32768, 32768, 3, 0x22)),
        ("jpeg-32768sq-colour444.jpg", "baseline JPEG 32768 x 32768, colour 4:4:4, flat",
         lambda: jpeg_flat_baseline(32768, 32768, 3)),
        ("gif-16384x8192.gif", "GIF 16384 x 8192", lambda: gif(16384, 8192, 16384, 8192)),
        ("gif-16384x8192-interlaced.gif", "GIF 16384 x 8192, interlaced",
         lambda: gif(16384, 8192, 16384, 8192, interlaced=True)),
        ("bmp-1bit-16384x8192.bmp", "BMP 1-bit 16384 x 8192", lambda: bmp_one_bit(16384, 8192)),
        ("bmp-rle8-16384x8192-dark.bmp", "BMP RLE8 16384 x 8192, dark runs",
         lambda: bmp_dark_rows(16384, 8192)),
        ("pbm-16384x8192.pbm", "raw PBM 16384 x 8192", lambda: pbm_raw(16384, 8192)),
        ("pcx-8bit-16384x8192-runs.pcx", "PCX 8-bit 16384 x 8192 in runs",
         lambda: pcx_runs(16384, 8192)),
    ]


def quick_set():
    return [
        ("png-ztxt-40x4MiB.png", "PNG, 40 zTXt chunks of 4 MiB each", lambda: png_text_bomb(40)),
        ("png-itxt-40x4MiB.png", "PNG, 40 compressed iTXt chunks of 4 MiB each",
         lambda: png_text_bomb(40, b"iTXt")),
        ("png-splt-28x1MiB.png", "PNG, 28 sPLT chunks of 1 MiB each",
         lambda: png_splt_bomb(28, MIB)),
        ("png-profile-3MiB.png", "PNG with a colour profile of 3 MiB",
         lambda: png_with_profile(3 * MIB)),
        ("png-20000sq.png", "PNG 20000 x 20000, one colour", lambda: png(20000, 20000)),
        ("jpeg-256sq-200scans.jpg", "progressive JPEG 256 x 256, last scan 200 times",
         lambda: jpeg_repeated_last_scan(256, 256, 200)),
        ("jpeg-arith-64sq-150scans.jpg", "arithmetic progressive JPEG 64 x 64, 150 scans",
         lambda: jpeg_arithmetic_scans(64, 64, 1, 150)),
        ("jpeg-arith-64sq-20scans.jpg", "arithmetic progressive JPEG 64 x 64, 20 scans",
         lambda: jpeg_arithmetic_scans(64, 64, 1, 20)),
        ("gif-screen1-frame65535x8192.gif", "GIF, screen 1 x 1, frame 65535 x 8192",
         lambda: gif(1, 1, 65535, 8192)),
        ("gif-screen-interlaced-too-much.gif",
         "GIF, screen 65535 x 16, interlaced frame 65535 x 16384",
         lambda: gif(65535, 16, 65535, 16384, interlaced=True)),
        ("gif-screen240x32-frame-cut.gif", "GIF, screen 240 x 32, frame 4000 x 4000, data for 40 rows",
         lambda: gif(240, 32, 4000, 4000, rows=40)),
        ("gif-frame-below-screen.gif", "GIF, screen 240 x 32, frame 4000 x 4000 below it",
         lambda: gif(240, 32, 4000, 4000, top=40, rows=1)),
        ("bmp-rle8-1x1-1MiB-runs.bmp", "BMP RLE8 1 x 1 with 1 MiB of runs",
         lambda: bmp_runs_past_end(1, 1, MIB)),
        ("bmp-rle8-1x1-1MiB-jumps.bmp", "BMP RLE8 1 x 1 with 1 MiB of jumps",
         lambda: bmp_jumps(1, 1, MIB)),
        ("bmp-rle8-1000000x50-row-ends.bmp", "BMP RLE8 1000000 x 50, row ends only",
         lambda: bmp_row_ends(1000000, 50)),
        ("bmp-rle8-1000000x1000-dark.bmp", "BMP RLE8 1000000 x 1000 (too many points)",
         lambda: bmp_rle8(1000000, 1000, b"\xff\x01" * 100 + b"\0\1")),
        ("pam-1MiB-word.pam", "PAM with a header word of 1 MiB", lambda: pam_long_word(MIB)),
        ("pam-1MiB-tupltype.pam", "PAM with a TUPLTYPE of 1 MiB", lambda: pam_long_tupltype(MIB)),
        ("pgm-1MiB-comment.pgm", "PGM with a comment of 1 MiB", lambda: netpbm_long_comment(MIB)),
        ("pgm-1MiB-number.pgm", "PGM with a width of 1 MiB of digits",
         lambda: netpbm_long_number(MIB)),
        ("png-7000sq.png", "PNG 7000 x 7000, one colour (slow to decode, not hostile)",
         lambda: png(7000, 7000)),
    ]


def seed_set():
    """Bombs of each kind small enough to seed the fuzzer (at most 16 KiB): the refused ones
    keep only what the refusal needs."""
    return [
        ("hostile-png-ztxt.png", "PNG, 3 zTXt chunks of 4 MiB each", lambda: png_text_bomb(3)),
        ("hostile-png-splt.png", "PNG, 2 sPLT chunks of 4 KiB each",
         lambda: png_splt_bomb(2, 4096)),
        ("hostile-png-huge.png", "PNG 20000 x 20000, no data",
         lambda: png(20000, 20000)[:33] + png_chunk(b"IDAT", b"") + png_chunk(b"IEND", b"")),
        ("hostile-jpeg-scans.jpg", "progressive JPEG 64 x 64, last scan 60 times",
         lambda: jpeg_repeated_last_scan(64, 64, 60)),
        ("hostile-jpeg-arith-scans.jpg", "arithmetic progressive JPEG 64 x 64, 60 scans",
         lambda: jpeg_arithmetic_scans(64, 64, 1, 60)),
        ("hostile-jpeg-huge.jpg", "baseline JPEG 65500 x 65500, cut",
         lambda: jpeg_flat_baseline(65500, 65500)[:1024]),
        ("hostile-gif-frame.gif", "GIF, screen 1 x 1, frame 65535 x 256",
         lambda: gif(1, 1, 65535, 256)),
        ("hostile-gif-interlaced.gif", "GIF, screen 65535 x 16, interlaced frame 65535 x 16384",
         lambda: gif(65535, 16, 65535, 16384, interlaced=True, rows=1)),
        ("hostile-bmp-runs.bmp", "BMP RLE8 1 x 1 with 8 KiB of runs",
         lambda: bmp_runs_past_end(1, 1, 8192)),
        ("hostile-bmp-jumps.bmp", "BMP RLE8 1 x 1 with 8 KiB of jumps",
         lambda: bmp_jumps(1, 1, 8192)),
        ("hostile-bmp-row-ends.bmp", "BMP RLE8 1000000 x 50, row ends only",
         lambda: bmp_row_ends(1000000, 50)),
        ("hostile-pam-word.pam", "PAM with a header word of 8 KiB", lambda: pam_long_word(8192)),
        ("hostile-pam-tupltype.pam", "PAM with a TUPLTYPE of 8 KiB",
         lambda: pam_long_tupltype(8192)),
        ("hostile-pgm-comment.pgm", "PGM with a comment of 8 KiB",
         lambda: netpbm_long_comment(8192)),
        ("hostile-pgm-number.pgm", "PGM with a width of 8 KiB of digits",
         lambda: netpbm_long_number(8192)),
    ]


def write_chosen_set(usage, full, quick, seeds):
    """The command line of this script and of its companions: [--quick | --seeds] FOLDER."""
    args = sys.argv[1:]
    sets = {"--quick": quick, "--seeds": seeds}
    chosen = [sets[a] for a in args if a in sets]
    args = [a for a in args if a not in sets]
    if len(args) != 1 or len(chosen) > 1:
        sys.exit(usage)
    out = args[0]
    os.makedirs(out, exist_ok=True)
    for name, what, make in chosen[0]() if chosen else full():
        with open(os.path.join(out, name), "wb") as f:
            f.write(make())
        print("%s\t%s" % (name, what))


if __name__ == "__main__":
    write_chosen_set(__doc__, full_set, quick_set, seed_set)
