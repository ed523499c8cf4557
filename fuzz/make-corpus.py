#!/usr/bin/python3
"""Writes the seed corpus: small PCX files that reach every branch of the decoder."""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")


def header(version=5, bpl=30, bits=1):
    h = bytearray(128)
    h[0], h[1], h[2], h[3] = 0x0A, version, 1, bits
    h[8], h[10], h[65], h[66], h[67], h[68] = 239, 31, 1, bpl & 0xFF, bpl >> 8, 1
    return bytes(h)


SEEDS = {
    "empty": b"",
    "one-byte": b"\x0a",
    "two-bytes": b"\x0a\x05",
    "67-bytes": header()[:67],
    "header-only": header(),
    "literal-c0": header() + b"\xc0" + b"\x00" * 959,
    "run-ff-aa": header() + b"\xff\xaa",
    "run-across-960": header() + b"\x11" * 950 + b"\xff\x22\x33",
    "run-count-last": header() + b"\x00\xc4",
    "runs-of-one": header() + b"".join(bytes([0xC1, n & 0xFF]) for n in range(960)),
    "wide-256": header(bpl=32) + bytes(range(32)) + b"\x00" * 960,
    "eight-bits": header(bpl=240, bits=8) + b"\x0f" * 960,
    "png-renamed": b"\x89PNG\r\n\x1a\n" + b"\xe7" * 300,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name + ".pcx"), "wb") as f:
            f.write(data)
    for name in ("tamrilo.pcx", "frame.pcx"):
        shutil.copy(os.path.join(HERE, "..", "examples", name), os.path.join(OUT, "example-" + name))


if __name__ == "__main__":
    main()
