#!/usr/bin/env python3
"""Makes lossless.swf: a one-frame movie with a DefineBitsLossless picture
(160 x 120, 8-bit colour-mapped, a Mandelbrot set in 256 colours), a
DefineBitsLossless2 picture (64 x 48, colour-mapped with alpha) and a
PlaceObject2 that places the first one. Uses only Python's own zlib."""

import os
import struct
import zlib


def rect(xmin, xmax, ymin, ymax):
    values = [xmin, xmax, ymin, ymax]
    nbits = max(max(abs(v) for v in values).bit_length() + 1, 1)
    bits = format(nbits, "05b")
    for v in values:
        bits += format(v & ((1 << nbits) - 1), "0{}b".format(nbits))
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def record(code, body):
    if len(body) < 63:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 63, len(body)) + body


def palette(count):
    # Deep blue through white to orange and back, cycled; entry 0 (the set
    # itself) is black.
    stops = [(0, 7, 100), (32, 107, 203), (237, 255, 255), (255, 170, 0), (0, 2, 0)]
    colours = [(0, 0, 0)]
    for i in range(1, count):
        t = (i * 6 % 64) / 64 * (len(stops) - 1)
        a, b = stops[int(t)], stops[min(int(t) + 1, len(stops) - 1)]
        f = t - int(t)
        colours.append(tuple(int(a[k] + (b[k] - a[k]) * f) for k in range(3)))
    return colours


def mandelbrot(width, height):
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            c = complex(-2.2 + 3.0 * x / width, -1.2 + 2.4 * y / height)
            z = 0j
            n = 0
            while abs(z) <= 2 and n < 255:
                z = z * z + c
                n += 1
            row.append(0 if n == 255 else n)
        row += bytes(-len(row) % 4)
        rows.append(bytes(row))
    return b"".join(rows)


def lossless(character, width, height):
    table = b"".join(bytes(c) for c in palette(256))
    data = zlib.compress(table + mandelbrot(width, height), 9)
    return struct.pack("<HBHHB", character, 3, width, height, 255) + data


def lossless2(character, width, height):
    # Four stripes of colour, the last one half transparent.
    table = bytes([255, 0, 0, 255, 0, 160, 0, 255, 0, 0, 255, 255, 128, 128, 128, 128])
    rows = b"".join(bytes((x * 4 // width) for x in range(width)) for _ in range(height))
    data = zlib.compress(table + rows, 9)
    return struct.pack("<HBHHB", character, 3, width, height, 3) + data


def place(depth, character, tx, ty):
    # Move off, has character, has matrix: translate only, 20 twips a pixel.
    flags = 0x02 | 0x04
    tx, ty = tx * 20, ty * 20
    nbits = max(tx.bit_length(), ty.bit_length()) + 1
    bits = "0" + "0" + format(nbits, "05b")
    bits += format(tx, "0{}b".format(nbits)) + format(ty, "0{}b".format(nbits))
    bits += "0" * (-len(bits) % 8)
    matrix = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    return struct.pack("<BHH", flags, depth, character) + matrix


def movie():
    records = (record(9, bytes([0x20, 0x30, 0x40]))
               + record(20, lossless(1, 160, 120))
               + record(36, lossless2(2, 64, 48))
               + record(26, place(1, 1, 10, 20))
               + record(1, b"")
               + record(0, b""))
    body = rect(0, 550 * 20, 0, 400 * 20) + struct.pack("<HH", 24 << 8, 1) + records
    return b"FWS" + bytes([6]) + struct.pack("<I", 8 + len(body)) + body


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "lossless.swf"), "wb") as out:
        out.write(movie())
