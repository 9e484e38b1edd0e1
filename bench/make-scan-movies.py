#!/usr/bin/env python3
"""Movies for the scan benchmark.

  make-scan-movies.py small DIR COUNT   COUNT small movies in DIR, a third each
                                        uncompressed, zlib (CWS) and LZMA (ZWS),
                                        each with a lossless and a JPEG picture,
                                        a shape, a sprite and placements
  make-scan-movies.py large FILE MB     one zlib-compressed movie (CWS) of about
                                        MB megabytes uncompressed: DefineBinaryData
                                        bodies of 1 MB of random bytes, and a
                                        picture after every tenth
"""
import lzma
import os
import random
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(HERE, "..", "tests", "data", "colour.jpg"), "rb") as f:
    JPEG = f.read()

FRAME = bytes.fromhex("80 00 01 57 C0 00 00 FA 00") + bytes.fromhex("00 18 01 00")


def record(code, body):
    if len(body) < 63:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 63, len(body)) + body


def lossless(character, rng):
    width, height = 16, 16
    colours = bytes(rng.randrange(256) for _ in range(4 * 3))
    rows = bytes(rng.randrange(4) for _ in range(width * height))
    return record(20, struct.pack("<HBHHB", character, 3, width, height, 3) + zlib.compress(colours + rows))


def small_movie(number, rng):
    records = (record(9, b"\xff\xff\xff")
               + record(2, struct.pack("<H", 1) + bytes(5))
               + lossless(2, rng)
               + record(21, struct.pack("<H", 3) + JPEG)
               + record(39, struct.pack("<HH", 4, 1) + record(26, struct.pack("<BHH", 2, 1, 1))
                        + record(1, b"") + record(0, b""))
               + record(26, struct.pack("<BHH", 2, 1, 1)) + record(26, struct.pack("<BHH", 2, 2, 4))
               + record(43, b"frame %d\0" % number)
               + record(1, b"") + record(0, b""))
    data = FRAME + records
    header = bytes([10]) + struct.pack("<I", 8 + len(data))
    kind = number % 3
    if kind == 0:
        return b"FWS" + header + data
    if kind == 1:
        return b"CWS" + header + zlib.compress(data)
    alone = lzma.compress(data, format=lzma.FORMAT_ALONE)
    return b"ZWS" + header + struct.pack("<I", len(alone) - 13) + alone[:5] + alone[13:]


def small(folder, count):
    rng = random.Random(17)
    os.makedirs(folder, exist_ok=True)
    for number in range(count):
        sub = os.path.join(folder, "%03d" % (number // 100))
        os.makedirs(sub, exist_ok=True)
        with open(os.path.join(sub, "movie%05d.swf" % number), "wb") as f:
            f.write(small_movie(number, rng))


def large(path, megabytes):
    rng = random.Random(23)
    records = []
    for number in range(megabytes):
        records.append(record(87, struct.pack("<HI", 1000 + number, 0) + os.urandom(1 << 20)))
        if number % 10 == 0:
            records.append(lossless(number * 2 + 1, rng))
            records.append(record(21, struct.pack("<H", number * 2 + 2) + JPEG))
    records.append(record(1, b"") + record(0, b""))
    length = 8 + len(FRAME) + sum(len(r) for r in records)
    deflater = zlib.compressobj(1)
    with open(path, "wb") as f:
        f.write(b"CWS" + bytes([10]) + struct.pack("<I", length))
        f.write(deflater.compress(FRAME))
        for r in records:
            f.write(deflater.compress(r))
        f.write(deflater.flush())


if __name__ == "__main__":
    if sys.argv[1] == "small":
        small(sys.argv[2], int(sys.argv[3]))
    else:
        large(sys.argv[2], int(sys.argv[3]))
