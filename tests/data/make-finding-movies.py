#!/usr/bin/env python3
"""Makes findings/*.swf: movies whose pictures each show one thing that a
player meets, for the picture findings of quorvin-cli pictures and check.
Every picture tag is written with the long header, so that only the finding
of the movie's name is there.

jpeg-progressive, jpeg-cmyk, jpeg-arithmetic: DefineBitsJPEG2 with
  colour-prog.jpg, colour-cmyk.jpg and colour-arith.jpg.
png-before-version-8: DefineBitsJPEG2 with PNG data in a movie of version 7.
empty-picture: DefineBitsLossless of format 5 and 0 x 0 pixels.
colour-index-beyond-table: format 3, a table of 2 colours, one index of 5.
zlib-extra-bytes: format 5, 2 x 1 pixels, 4 inflated bytes too many.
alpha-plane-size: DefineBitsJPEG3 of gray.jpg (32 x 16) with 600 alpha bytes.
"""
import os
import struct
import zlib

from swf_fixtures import record

os.chdir(os.path.dirname(os.path.abspath(__file__)))
os.makedirs("findings", exist_ok=True)


def movie(records, version=10):
    # 100 x 100 pixels in a RECT of 16-bit fields, 12 frames a second, 1 frame.
    frame = bytes.fromhex("80 00 07 D0 00 00 FA 00 00") + bytes.fromhex("00 0C 01 00")
    rest = frame + b"".join(records) + record(1, b"") + record(0, b"")
    return b"FWS" + bytes([version]) + struct.pack("<I", 8 + len(rest)) + rest


def write(name, data):
    with open(os.path.join("findings", name), "wb") as f:
        f.write(data)


def read(name):
    with open(name, "rb") as f:
        return f.read()


def jpeg2(data):
    return record(21, struct.pack("<H", 1) + data, True)


def lossless(fmt, width, height, raw, table_size=None):
    head = struct.pack("<HBHH", 1, fmt, width, height)
    if table_size is not None:
        head += bytes([table_size])
    return record(20, head + zlib.compress(raw), True)


write("jpeg-progressive.swf", movie([jpeg2(read("colour-prog.jpg"))]))
write("jpeg-cmyk.swf", movie([jpeg2(read("colour-cmyk.jpg"))]))
write("jpeg-arithmetic.swf", movie([jpeg2(read("colour-arith.jpg"))]))
write("png-before-version-8.swf", movie([jpeg2(read("png/gray1.png"))], version=7))
write("empty-picture.swf", movie([lossless(5, 0, 0, b"")]))
# Two colours, red and blue; the rows of 2 x 2 pixels are padded to 4 bytes.
write("colour-index-beyond-table.swf",
      movie([lossless(3, 2, 2, b"\xff\x00\x00\x00\x00\xff" + b"\x00\x01\x00\x00" + b"\x05\x00\x00\x00", 1)]))
write("zlib-extra-bytes.swf", movie([lossless(5, 2, 1, bytes(8 + 4))]))
gray = read("gray.jpg")
write("alpha-plane-size.swf",
      movie([record(35, struct.pack("<HI", 1, len(gray)) + gray + zlib.compress(b"\xff" * 600), True)]))
