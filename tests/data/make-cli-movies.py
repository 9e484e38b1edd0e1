#!/usr/bin/env python3
"""Makes the movies of the command-line tests.

lossless-4colours.swf: DefineBitsLossless (character 1) and DefineBitsLossless2
(character 2) holding the same 5 x 3 picture of four colours, which is also
written as lossless-4colours.ppm, and a DefineBitsLossless of format 5
(character 3) laid out with a colour-table size, which that format does not
have: its stream does not inflate, so it cannot be drawn. Index rows are
padded to 8 bytes.

ffmpeg-mjpeg-cws.swf and ffmpeg-mjpeg-zws.swf: ffmpeg-mjpeg.swf compressed
with zlib and with LZMA, as Flash stores compressed movies.
"""
import lzma
import os
import struct
import zlib

os.chdir(os.path.dirname(os.path.abspath(__file__)))

COLOURS = [(0xFF, 0x00, 0x00), (0x00, 0x80, 0x00), (0x00, 0x00, 0xFF), (0xFF, 0xFF, 0x40)]
INDICES = [
    [0, 1, 2, 3, 0],
    [1, 1, 3, 3, 2],
    [3, 2, 1, 0, 0],
]
WIDTH, HEIGHT = 5, 3


def record(code, body):
    if len(body) < 63:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 63, len(body)) + body


def lossless_body(character, entry_size):
    table = b"".join(bytes(c) + (b"\xff" if entry_size == 4 else b"") for c in COLOURS)
    rows = b"".join(bytes(row) + bytes(8 - WIDTH) for row in INDICES)
    return (struct.pack("<HBHHB", character, 3, WIDTH, HEIGHT, len(COLOURS) - 1)
            + zlib.compress(table + rows))


def movie(records):
    # 550 x 400 pixels in a RECT of 16-bit fields, 12 frames a second, 1 frame.
    frame = bytes.fromhex("80 00 01 57 C0 00 00 FA 00") + bytes.fromhex("00 0C 01 00")
    rest = frame + records
    return b"FWS" + bytes([8]) + struct.pack("<I", 8 + len(rest)) + rest


def lossless_movie():
    format5 = struct.pack("<HBHHI", 3, 5, 2, 2, 0) + zlib.compress(bytes(16))
    records = (record(9, b"\xff\xff\xff")
               + record(20, lossless_body(1, 3))
               + record(36, lossless_body(2, 4))
               + record(20, format5)
               + record(1, b"")
               + record(0, b""))
    with open("lossless-4colours.swf", "wb") as f:
        f.write(movie(records))
    with open("lossless-4colours.ppm", "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
        for row in INDICES:
            f.write(b"".join(bytes(COLOURS[i]) for i in row))


def compressed_movies(source):
    with open(source, "rb") as f:
        data = f.read()
    stem = source[:-len(".swf")]
    with open(stem + "-cws.swf", "wb") as f:
        f.write(b"CWS" + data[3:8] + zlib.compress(data[8:], 9))
    # Python writes the .lzma form: 5 property bytes, an 8-byte size, the data.
    alone = lzma.compress(data[8:], format=lzma.FORMAT_ALONE)
    properties, packed = alone[:5], alone[13:]
    with open(stem + "-zws.swf", "wb") as f:
        f.write(b"ZWS" + data[3:8] + struct.pack("<I", len(packed)) + properties + packed)


lossless_movie()
compressed_movies("ffmpeg-mjpeg.swf")
