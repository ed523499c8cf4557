#!/usr/bin/python3
"""Writes the second set of hostile pictures into a folder: colour profiles that cost more than
the picture (a linear profile on a 16-bit PNG, a profile of chained stages), PNG chunks that
claim more than the file holds, empty deflate blocks, GIF clear codes, arithmetic-coded JPEGs
at the largest size, restart floods and a GIF of an invalid code size. Made from scratch with
the standard library, beside make-hostile.py, whose pieces it uses.

  make-hostile-extra.py FOLDER           the bench's set
  make-hostile-extra.py --quick FOLDER   small variants of each kind, for the tests
  make-hostile-extra.py --seeds FOLDER   tiny ones, for the fuzzer's corpus

Every file is listed with what it is on standard output: NAME<TAB>DESCRIPTION."""
import importlib.util
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("make_hostile", os.path.join(HERE, "make-hostile.py"))
mh = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(mh)

MIB = 1 << 20
png_chunk = mh.png_chunk


# --- colour profiles --------------------------------------------------------------------------

def s15(v):
    return struct.pack(">i", int(round(v * 65536)))


def xyz_tag(x, y, z):
    return b"XYZ \0\0\0\0" + s15(x) + s15(y) + s15(z)


def gamma_curve(gamma):
    return b"curv\0\0\0\0" + struct.pack(">IH", 1, int(round(gamma * 256))) + b"\0\0"


def icc(tags, version=0x02100000, device_class=b"mntr"):
    """A profile of (signature, data) tags, RGB to XYZ; equal data is stored once."""
    table = b""
    body = b""
    offsets = {}
    start = 128 + 4 + 12 * len(tags)
    for sig, data in tags:
        if data not in offsets:
            offsets[data] = start + len(body)
            body += data + b"\0" * (-len(data) % 4)
        table += sig + struct.pack(">II", offsets[data], len(data))
    size = start + len(body)
    header = struct.pack(">I4sI4s4s4s", size, b"\0\0\0\0", version, device_class, b"RGB ", b"XYZ ")
    header += b"\0" * 12 + b"acsp" + b"\0" * 24 + struct.pack(">I", 0)
    header += s15(0.9642) + s15(1.0) + s15(0.8249) + b"\0" * 48
    assert len(header) == 128
    return header + struct.pack(">I", len(tags)) + table + body


# sRGB's colorants adapted to D50, as every matrix-shaper profile stores them.
SRGB_COLORANTS = ((0.4361, 0.2225, 0.0139), (0.3851, 0.7169, 0.0971), (0.1431, 0.0606, 0.7141))


def matrix_shaper(gamma):
    """An RGB display profile with sRGB's colorants and a pure gamma (1.0: linear light)."""
    curve = gamma_curve(gamma)
    return icc([(b"wtpt", xyz_tag(0.9642, 1.0, 0.8249)),
                (b"rXYZ", xyz_tag(*SRGB_COLORANTS[0])), (b"gXYZ", xyz_tag(*SRGB_COLORANTS[1])),
                (b"bXYZ", xyz_tag(*SRGB_COLORANTS[2])),
                (b"rTRC", curve), (b"gTRC", curve), (b"bTRC", curve)])


def chained_matrices(stages):
    """A profile whose device-to-PCS tag is a chain of `stages` matrix elements that all share
    one matrix: a position table of 8 bytes a stage, which deflate packs to almost nothing."""
    matrix = b"matf\0\0\0\0" + struct.pack(">HH", 3, 3) + struct.pack(
        ">12f", 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0)
    table_end = 16 + 8 * stages
    mpet = (b"mpet\0\0\0\0" + struct.pack(">HHI", 3, 3, stages)
            + struct.pack(">II", table_end, len(matrix)) * stages + matrix)
    shaper = matrix_shaper(2.2)
    count = struct.unpack_from(">I", shaper, 128)[0]
    tags = []
    for k in range(count):
        sig, off, size = struct.unpack_from(">4sII", shaper, 132 + 12 * k)
        tags.append((sig, shaper[off:off + size]))
    return icc(tags + [(b"D2B0", mpet)], version=0x04300000)


def many_tags(count):
    """A profile of `count` tags, all naming one white point."""
    white = xyz_tag(0.9642, 1.0, 0.8249)
    return icc([(b"x%03d" % k, white) for k in range(count)])


def large_table(points):
    """A profile whose device-to-PCS tag claims a table of `points` along each of three axes
    (the values themselves are left out)."""
    grid = bytes([points] * 3) + bytes(13) + b"\2\0\0\0"
    lut = b"mAB \0\0\0\0" + bytes([3, 3, 0, 0]) + struct.pack(">5I", 0, 0, 0, 32, 0) + grid
    return icc([(b"A2B0", lut)], version=0x04300000)


def many_segments(segments):
    """A profile whose multi-process tag has one curve set with curves of `segments` segments
    (the segments themselves are left out)."""
    curve = b"curf\0\0\0\0" + struct.pack(">HH", segments, 0)
    table = b"".join(struct.pack(">II", 36, len(curve)) for _ in range(3))
    cvst = b"cvst\0\0\0\0" + struct.pack(">HH", 3, 3) + table + curve
    mpet = b"mpet\0\0\0\0" + struct.pack(">HHI", 3, 3, 1) + struct.pack(">II", 24, len(cvst)) + cvst
    return icc([(b"D2B0", mpet)], version=0x04300000)


def iccp(profile):
    return png_chunk(b"iCCP", b"Profil\0\0" + zlib.compress(profile, 9))


# --- PNG --------------------------------------------------------------------------------------

def png_claimed_chunk(kind, colour=0):
    """IHDR of a 1 x 1 picture, then a chunk that claims 0x3FFFFFFF bytes, and the file ends."""
    ihdr = png_chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, colour, 0, 0, 0))
    return b"\x89PNG\r\n\x1a\n" + ihdr + struct.pack(">I", 0x3FFFFFFF) + kind + b"\0" * 4


# Every chunk libpng knows, but the picture's own that must come before the data.
PNG_KINDS = [b"bKGD", b"cHRM", b"eXIf", b"gAMA", b"hIST", b"iCCP", b"iTXt", b"oFFs", b"pCAL",
             b"pHYs", b"sBIT", b"sCAL", b"sPLT", b"sRGB", b"tEXt", b"tIME", b"tRNS", b"zTXt",
             b"PLTE", b"IDAT"]


def dynamic_empty_block():
    """The bits of a deflate block with codes of its own (which inflate builds afresh for each
    block) that holds nothing but its end."""
    bits = []

    def put(value, count):  # least significant bit first, as deflate packs numbers
        bits.extend((value >> k) & 1 for k in range(count))

    def code(value, count):  # Huffman codes most significant bit first
        bits.extend((value >> (count - 1 - k)) & 1 for k in range(count))

    put(0, 1)
    put(2, 2)
    put(0, 5)  # 257 length codes
    put(0, 5)  # 1 distance code
    put(14, 4)  # 18 code length codes
    order = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1]
    lengths = {0: 2, 1: 2, 17: 2, 18: 2}
    for sym in order:
        put(lengths.get(sym, 0), 3)
    canon = {0: 0, 1: 1, 17: 2, 18: 3}
    code(canon[18], 2)
    put(127, 7)  # 138 zeros
    code(canon[18], 2)
    put(107, 7)  # 118 zeros
    code(canon[1], 2)  # the end code: one bit
    code(canon[0], 2)  # no distance code
    code(0, 1)  # the end of the block
    return bits


def png_empty_blocks_fast(blocks):
    """A 1 x 1 PNG whose data start with `blocks` empty deflate blocks that bring codes of
    their own (97 bits each)."""
    blocks -= blocks % 8
    # Eight blocks are a whole number of bytes, the same each time.
    bits = dynamic_empty_block() * 8
    assert len(bits) % 8 == 0
    eight = bytes(sum(b << n for n, b in enumerate(bits[k:k + 8])) for k in range(0, len(bits), 8))
    last = bytes([0b001]) + struct.pack("<HH", 2, 0xFFFD) + b"\0\0"
    stream = b"\x78\x01" + eight * (blocks // 8) + last + struct.pack(">I", zlib.adler32(b"\0\0"))
    ihdr = png_chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0))
    return (b"\x89PNG\r\n\x1a\n" + ihdr + png_chunk(b"IDAT", stream) + png_chunk(b"IEND", b""))


def png_blocks_between_rows(width, height, per_row=8):
    """A grey PNG whose every row comes in a stored block after `per_row` empty blocks with
    codes of their own: the data stay below 1.1 times the rows, but hold many blocks."""
    assert per_row % 8 == 0
    bits = dynamic_empty_block() * 8
    eight = bytes(sum(b << n for n, b in enumerate(bits[k:k + 8])) for k in range(0, len(bits), 8))
    row = b"\0" + bytes(width)
    out = [b"\x78\x01"]
    adler = 1
    for y in range(height):
        out.append(eight * (per_row // 8))
        out.append(bytes([1 if y == height - 1 else 0]) + struct.pack("<HH", len(row), 0xFFFF ^ len(row)) + row)
        adler = zlib.adler32(row, adler)
    out.append(struct.pack(">I", adler))
    ihdr = png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
    return (b"\x89PNG\r\n\x1a\n" + ihdr + png_chunk(b"IDAT", b"".join(out))
            + png_chunk(b"IEND", b""))


def png_flat_blocks_between_rows(width, height, per_row):
    """A flat grey PNG whose rows (each packed on its own, so all alike) have `per_row` empty
    blocks with codes of their own before them: within 1.1 times the rows, as a flat picture
    packs to nearly nothing."""
    assert per_row % 8 == 0
    bits = dynamic_empty_block() * 8
    eight = bytes(sum(b << n for n, b in enumerate(bits[k:k + 8])) for k in range(0, len(bits), 8))
    row = b"\0" + bytes(width)
    comp = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = comp.compress(row) + comp.flush(zlib.Z_FULL_FLUSH)
    assert packed == comp.compress(row) + comp.flush(zlib.Z_FULL_FLUSH)
    adler = 1
    for _ in range(height):
        adler = zlib.adler32(row, adler)
    body = (eight * (per_row // 8) + packed) * height
    stream = b"\x78\x01" + body + b"\x03\x00" + struct.pack(">I", adler)  # an empty last block
    ihdr = png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
    return (b"\x89PNG\r\n\x1a\n" + ihdr + png_chunk(b"IDAT", stream) + png_chunk(b"IEND", b""))


def png_noise(width, height, flush_rows=False):
    """An RGB PNG of noise (over 8 MiB of data that deflate cannot pack), compressed by zlib as
    an encoder does, each row flushed on its own if flush_rows."""
    import random
    rng = random.Random(31)
    comp = zlib.compressobj(6)
    out = []
    for _ in range(height):
        out.append(comp.compress(b"\0" + rng.randbytes(3 * width)))
        if flush_rows:
            out.append(comp.flush(zlib.Z_SYNC_FLUSH))
    out.append(comp.flush())
    ihdr = png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    return (b"\x89PNG\r\n\x1a\n" + ihdr + png_chunk(b"IDAT", b"".join(out))
            + png_chunk(b"IEND", b""))


# --- GIF --------------------------------------------------------------------------------------

def gif_clear_codes(size):
    """A 1 x 1 GIF whose data are `size` bytes of clear codes (three bits each, eight in three
    bytes), then the point and the end code."""
    head = b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
    desc = b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0)
    # Code 4 (clear) eight times in 24 bits, least significant bit first.
    acc = 0
    for k in range(8):
        acc |= 4 << (3 * k)
    three = acc.to_bytes(3, "little")
    data = three * (size // 3)
    # The point (code 0) and the end (code 5), three bits each.
    data += bytes([0 | 5 << 3])
    blocks = bytearray([2])
    for k in range(0, len(data), 255):
        piece = data[k:k + 255]
        blocks.append(len(piece))
        blocks += piece
    blocks.append(0)
    return head + desc + bytes(blocks) + b"\x3b"


def gif_code_size(size):
    """A 4 x 4 GIF whose LZW code size is `size`, as no encoder writes it."""
    head = b"GIF89a" + struct.pack("<HHBBB", 4, 4, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
    desc = b"\x2c" + struct.pack("<HHHHB", 0, 0, 4, 4, 0)
    return head + desc + bytes([size]) + mh.gif_lzw_one_colour(16, 8)[1:] + b"\x3b"


# --- JPEG -------------------------------------------------------------------------------------

def jpeg_arithmetic_empty(width, height, components, restart=0, most_markers=15 * MIB):
    """An arithmetic-coded baseline JPEG without any entropy data: running out of data is legal
    in arithmetic coding, so every block is decoded all the same. restart: a restart interval
    of so many MCUs, whose markers never come."""
    dqt = mh.jpeg_segment(0xDB, b"\x00" + b"\x01" * 64)
    sof = struct.pack(">BHHB", 8, height, width, components)
    for c in range(components):
        sof += bytes([c + 1, 0x11, 0])
    out = b"\xff\xd8" + dqt + mh.jpeg_segment(0xC9, sof)
    if components == 4:  # Adobe's marker: CMYK as it stands
        out += mh.jpeg_segment(0xEE, b"Adobe\0\x64\0\0\0\0\0")
    if restart:
        out += mh.jpeg_segment(0xDD, struct.pack(">H", restart))
    sos = bytes([components]) + b"".join(bytes([c + 1, 0x00]) for c in range(components))
    out += mh.jpeg_segment(0xDA, sos + b"\x00\x3f\x00")
    if restart:  # a marker for each interval, as many as fit in 30 MiB
        markers = min((width + 7) // 8 * ((height + 7) // 8) // restart, most_markers)
        out += b"".join(bytes([0xFF, 0xD0 + k % 8]) for k in range(8)) * (markers // 8)
    return out + b"\xff\xd9"


def jpeg_baseline_restarts(width, height):
    """A flat grey baseline JPEG (one-bit codes, as in make-hostile.py) with a restart marker
    after every block."""
    data = mh.jpeg_flat_baseline(8, 8)
    sos = data.index(b"\xff\xda")
    head = data[:sos].replace(struct.pack(">HH", 8, 8), struct.pack(">HH", height, width), 1)
    sos_end = sos + 2 + struct.unpack_from(">H", data, sos + 2)[0]
    blocks = (width + 7) // 8 * ((height + 7) // 8)
    # Each block: DC category 0 and end of block, two 0 bits, padded with 1 bits to a byte.
    data_with_markers = b"".join(b"\x3f" + bytes([0xFF, 0xD0 + k % 8]) for k in range(8))
    return (head + mh.jpeg_segment(0xDD, struct.pack(">H", 1)) + data[sos:sos_end]
            + data_with_markers * (blocks // 8) + b"\xff\xd9")


# --- the sets ---------------------------------------------------------------------------------

def png_ramp(width, height, depth, profile, rows=None):
    """An RGB picture whose rows are all one ramp of different colours, point after point (so
    that no conversion can take the last point's result again), with a profile; rows limits
    the data to so many rows."""
    if depth == 16:
        # A period of 251 points, short enough for deflate's window.
        row = b"\0" + b"".join(struct.pack(">HHH", x % 251 * 261, x % 251 * 173 % 65536,
                                           x % 251 * 97) for x in range(width))
    else:
        row = b"\0" + b"".join(bytes([x % 251, x % 251 * 7 % 256, x % 251 * 3 % 256])
                               for x in range(width))
    ihdr = struct.pack(">IIBBBBB", width, height, depth, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + iccp(profile)
            + png_chunk(b"IDAT", mh.zlib_of_repeats(mh.rows_of(row, rows or height)))
            + png_chunk(b"IEND", b""))


def rgb16_linear(width, height):
    return png_ramp(width, height, 16, matrix_shaper(1.0))


# In both the bench's set and the tests' set: these are small at full size.
GIF_CODE_SIZE_11 = ("gif-code-size-11.gif", "GIF with an LZW code size of 11",
                    lambda: gif_code_size(11))
ARITH_CMYK_EMPTY = ("jpeg-arith-cmyk-32768sq-empty.jpg",
                    "arithmetic JPEG CMYK 32768 x 32768, no data",
                    lambda: jpeg_arithmetic_empty(32768, 32768, 4))


def full_set():
    return [
        ("png-rgb16-6000x4000-linear.png", "PNG 6000 x 4000 (24 megapixels) RGB 16-bit, linear profile",
         lambda: rgb16_linear(6000, 4000)),
        ("png-rgb16-8192sq-linear.png", "PNG 8192 x 8192 RGB 16-bit, linear profile",
         lambda: rgb16_linear(8192, 8192)),
        ("png-rgb-16384x8192-gamma18.png", "PNG 16384 x 8192 RGB, profile of gamma 1.8",
         lambda: png_ramp(16384, 8192, 8, matrix_shaper(1.8))),
        ("png-profile-80000-matrices.png", "PNG with a profile of 80,000 chained matrices",
         lambda: mh.png(240, 32, colour=2, value=255, extra=iccp(chained_matrices(80000)))),
        ("png-profile-24000-matrices.png", "PNG with a profile of 24,000 chained matrices",
         lambda: mh.png(240, 32, colour=2, value=255, extra=iccp(chained_matrices(24000)))),
        ("png-pcal-claims-1GiB.png", "PNG, pCAL claiming 0x3FFFFFFF bytes, file ends",
         lambda: png_claimed_chunk(b"pCAL")),
        ("png-scal-claims-1GiB.png", "PNG, sCAL claiming 0x3FFFFFFF bytes, file ends",
         lambda: png_claimed_chunk(b"sCAL")),
        ("png-text-claims-1GiB.png", "PNG, tEXt claiming 0x3FFFFFFF bytes, file ends",
         lambda: png_claimed_chunk(b"tEXt")),
        ("png-2700000-empty-blocks.png", "PNG 1 x 1 after 2.7 million empty deflate blocks",
         lambda: png_empty_blocks_fast(2_700_000)),
        ("png-16384x8192-empty-blocks-between-rows.png",
         "PNG 16384 x 8192 flat, 320 empty deflate blocks before each row",
         lambda: png_flat_blocks_between_rows(16384, 8192, 320)),
        ("gif-1x1-32MiB-clear-codes.gif", "GIF 1 x 1 with 32 MiB of LZW clear codes",
         lambda: gif_clear_codes(32 * MIB * 255 // 256 - 4096)),
        GIF_CODE_SIZE_11,
        ARITH_CMYK_EMPTY,
        ("jpeg-arith-cmyk-32768sq-restarts.jpg",
         "arithmetic JPEG CMYK 32768 x 32768, restart after every MCU, no data",
         lambda: jpeg_arithmetic_empty(32768, 32768, 4, restart=1)),
        ("jpeg-16384sq-restarts.jpg", "baseline JPEG 16384 x 16384, restart after every block",
         lambda: jpeg_baseline_restarts(16384, 16384)),
        # At the limits.
        ("jpeg-arith-cmyk-16384x8192-empty.jpg", "arithmetic JPEG CMYK 16384 x 8192 (2^27 points)",
         lambda: jpeg_arithmetic_empty(16384, 8192, 4)),
        ("png-rgb16-8192sq-gamma18.png", "PNG 8192 x 8192 RGB 16-bit, profile of gamma 1.8",
         lambda: png_ramp(8192, 8192, 16, matrix_shaper(1.8))),
        ("png-rgb-8192x6144-gamma18.png",
         "PNG 8192 x 6144 RGB, profile of gamma 1.8 (3 x 2^24, the most points)",
         lambda: png_ramp(8192, 6144, 8, matrix_shaper(1.8))),
        ("png-rgb16-4096sq-linear.png",
         "PNG 4096 x 4096 RGB 16-bit, linear profile (2^24, the most at 16 bits)",
         lambda: png_ramp(4096, 4096, 16, matrix_shaper(1.0))),
    ]


def quick_set():
    return [
        ("png-rgb16-1024sq-linear.png", "PNG 1024 x 1024 RGB 16-bit, linear profile",
         lambda: rgb16_linear(1024, 1024)),
        ("png-profile-2000-matrices.png", "PNG with a profile of 2,000 chained matrices",
         lambda: mh.png(240, 32, colour=2, value=255, extra=iccp(chained_matrices(2000)))),
        ("png-200000-empty-blocks.png", "PNG 1 x 1 after 200,000 empty deflate blocks",
         lambda: png_empty_blocks_fast(200_000)),
        ("png-8-empty-blocks.png", "PNG 1 x 1 after 8 empty deflate blocks",
         lambda: png_empty_blocks_fast(8)),
        ("png-4096x2048-empty-blocks-between-rows.png",
         "PNG 4096 x 2048, eight empty deflate blocks before each row",
         lambda: png_blocks_between_rows(4096, 2048)),
        ("png-noise-1800x1600.png", "PNG 1800 x 1600 RGB noise, 8.6 MB of data",
         lambda: png_noise(1800, 1600)),
        ("png-noise-1800x1600-flushed.png", "PNG 1800 x 1600 RGB noise, each row flushed",
         lambda: png_noise(1800, 1600, flush_rows=True)),
        ("gif-1x1-2MiB-clear-codes.gif", "GIF 1 x 1 with 2 MiB of LZW clear codes",
         lambda: gif_clear_codes(2 * MIB)),
        ("gif-1x1-3KiB-clear-codes.gif", "GIF 1 x 1 with 3 KiB of LZW clear codes",
         lambda: gif_clear_codes(3 * 1024)),
        GIF_CODE_SIZE_11,
        ("icc-101-tags.icc", "profile of 101 tags", lambda: many_tags(101)),
        ("icc-100-tags.icc", "profile of 100 tags", lambda: many_tags(100)),
        ("icc-table-255-cubed.icc", "profile claiming a table of 255 x 255 x 255",
         lambda: large_table(255)),
        ("icc-table-33-cubed.icc", "profile claiming a table of 33 x 33 x 33",
         lambda: large_table(33)),
        ("icc-65-segments.icc", "profile with curves of 65 segments", lambda: many_segments(65)),
        ("icc-64-segments.icc", "profile with curves of 64 segments", lambda: many_segments(64)),
        ARITH_CMYK_EMPTY,
        ("jpeg-arith-grey-256sq-restarts.jpg",
         "arithmetic JPEG 256 x 256, restart after every MCU, no data",
         lambda: jpeg_arithmetic_empty(256, 256, 1, restart=1)),
    ] + [("png-claims-%s.png" % k.decode(), "PNG, %s claiming 0x3FFFFFFF bytes" % k.decode(),
          lambda k=k: png_claimed_chunk(k, 3 if k in (b"PLTE", b"hIST", b"tRNS") else 0))
         for k in PNG_KINDS]


def seed_set():
    return [
        ("hostile-png-profile-matrices.png", "PNG with a profile of 300 chained matrices",
         lambda: mh.png(8, 8, colour=2, value=255, extra=iccp(chained_matrices(300)))),
        ("hostile-png-pcal.png", "PNG, pCAL claiming 0x3FFFFFFF bytes",
         lambda: png_claimed_chunk(b"pCAL")),
        ("hostile-png-empty-blocks.png", "PNG 1 x 1 after 1,000 empty deflate blocks",
         lambda: png_empty_blocks_fast(1000)),
        ("hostile-gif-clear-codes.gif", "GIF 1 x 1 with 12 KiB of clear codes",
         lambda: gif_clear_codes(12 * 1024)),
        ("hostile-jpeg-arith-cmyk.jpg", "arithmetic JPEG CMYK 32768 x 32768, no data",
         lambda: jpeg_arithmetic_empty(32768, 32768, 4)),
        ("hostile-jpeg-arith-restarts.jpg",
         "arithmetic JPEG CMYK 32768 x 32768, restart after every MCU, 4,000 markers",
         lambda: jpeg_arithmetic_empty(32768, 32768, 4, restart=1, most_markers=4000)),
        ("hostile-jpeg-arith-grey-restarts.jpg",
         "arithmetic JPEG 8192 x 8192, restart after every MCU, 4,000 markers",
         lambda: jpeg_arithmetic_empty(8192, 8192, 1, restart=1, most_markers=4000)),
        ("hostile-gif-code-size.gif", "GIF with an LZW code size of 11",
         lambda: gif_code_size(11)),
    ]


if __name__ == "__main__":
    mh.write_chosen_set(__doc__, full_set, quick_set, seed_set)
