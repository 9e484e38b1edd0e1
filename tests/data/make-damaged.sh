#!/bin/sh
# Makes the hand-made files in damaged/: small files that each show a class
# of damage or hostility, the kind a reader must refuse with a message (or
# read as far as it is sound) without crashing and without allocating what
# the file merely claims. Inputs found by the fuzzers lie beside them, named
# the same way; they are kept as they were found. Needs python3.
set -eu
cd "$(dirname "$0")/damaged"

python3 - <<'PY'
import struct, sys, zlib
sys.path.insert(0, "..")
from swf_fixtures import split_jpeg

def record(code, body, long_form=False):
    if len(body) < 63 and not long_form:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 63, len(body)) + body

# 550 x 400 pixels, 16-bit fields.
RECT = bytes.fromhex("80 00 01 57 C0 00 00 FA 00")

def movie(records, rect=RECT, length=None):
    body = rect + struct.pack("<HH", 12 << 8, 1) + b"".join(records)
    return b"FWS\x06" + struct.pack("<I", length or 8 + len(body)) + body

def write(name, content):
    with open(name, "wb") as f:
        f.write(content)

def lossless(code, width, height, table_size, stream):
    return record(code, struct.pack("<HBHHB", 1, 3, width, height, table_size) + stream, True)

# A record whose long length claims 4 GB: the loader keeps what came before.
write("movie-long-length-4gb.swf",
      movie([record(9, b"\xff\x00\x00"), struct.pack("<HI", 20 << 6 | 63, 0xFFFFFFF0) + b"\x00" * 8]))
# 30 bytes claiming 65535 x 65535 pixels, 12 GB to draw.
write("movie-lossless-65535.swf", movie([lossless(20, 65535, 65535, 0, zlib.compress(b"\0" * 100))]))
# 16384 x 16384 pixels fit the bitmap, but a stream of a dozen bytes cannot fill them.
write("movie-lossless-16384-short-stream.swf", movie([lossless(20, 16384, 16384, 1, zlib.compress(b"\0" * 1000))]))
# Indices beyond a colour table of two entries, and a stream longer than needed.
write("movie-lossless2-index-beyond-table.swf",
      movie([lossless(36, 3, 2, 1, zlib.compress(b"\xff\0\0\xff\0\xff\0\xff" + bytes([0, 200, 255, 0]) * 2 + b"\0" * 50))]))
# DefineBitsJPEG2 whose stream claims 16384 x 16384 pixels and then ends.
jpeg_header = (b"\xff\xd8\xff\xc0\x00\x11\x08\x40\x00\x40\x00\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00"
               b"\xff\xda\x00\x0c\x03\x01\x00\x02\x00\x03\x00\x00\x3f\x00")
write("movie-jpeg2-16384-header.swf", movie([record(21, b"\x01\x00\xff\xd9" + jpeg_header, True)]))
# The start marker and nothing after it; a body too short for its id.
write("movie-jpeg2-no-image.swf", movie([record(21, b"\x01\x00\xff\xd8"), record(21, b"\x01")]))
# PlaceObject2 whose flags promise a matrix the body does not hold, and a
# name without its terminating NUL.
write("movie-placeobject2-cut.swf",
      movie([record(26, b"\x06\x01\x00\x01\x00\xff"), record(26, b"\x20\x01\x00name")]))
# A frame rectangle of 31-bit fields (17 bytes) in a file that ends before it.
write("movie-header-cut-rect.swf", movie([], rect=b"\xf8" + b"\x00" * 8, length=21))

def info_bmp(width, height, bits, compression, palette, pixels):
    offset = 54 + len(palette)
    return (b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 0, 0, 0, 0) +
            palette + pixels)

# RLE8 data that are only an end-of-bitmap mark, for 16384 x 16384 pixels.
write("bmp-rle8-16384-end-of-bitmap.bmp", info_bmp(16384, 16384, 8, 1, b"\x00\x00\xff\x00", b"\x00\x01"))
# RLE4 data that end before their end-of-bitmap mark, for a large picture.
write("bmp-rle4-cut.bmp", info_bmp(2000, 2000, 4, 2, b"\x00\x00\xff\x00" * 16, b"\x10\x12\x00\x00"))

def gif(screen, frame, data):
    head = b"GIF89a" + struct.pack("<HHBBB", screen[0], screen[1], 0x80, 0, 0) + b"\x00\x00\x00\xff\xff\xff"
    return head + b"," + struct.pack("<HHHHB", 0, 0, frame[0], frame[1], 0) + data + b";"

# A one-pixel frame on a 16384 x 16384 screen.
write("gif-screen-16384.gif", gif((16384, 16384), (1, 1), b"\x02\x02\x44\x01\x00"))
# A 16384 x 16384 frame whose data end after one code.
write("gif-frame-16384-cut.gif", gif((16384, 16384), (16384, 16384), b"\x02\x02\x44\x01\x00"))

# Baseline and progressive headers claiming 16384 x 16384 pixels, then nothing.
write("jpeg-16384-baseline-cut.jpg", jpeg_header)
write("jpeg-16384-progressive-cut.jpg", jpeg_header.replace(b"\xff\xc0", b"\xff\xc2")[:-4] + b"\x00\x00\x00\x00")
# An 8 x 8 progressive picture with 600 scans of two bytes each: each scan is
# a pass over the whole picture.
scans = (b"\xff\xd8\xff\xdb\x00\x43\x00" + b"\x01" * 64 +
         b"\xff\xc2\x00\x0b\x08\x00\x08\x00\x08\x01\x01\x11\x00" +
         b"\xff\xc4\x00\x14\x00\x01" + b"\x00" * 15 + b"\x00" +
         b"\xff\xda\x00\x08\x01\x01\x00\x00\x00\x00\x7f" * 600 + b"\xff\xd9")
write("jpeg-600-scans.jpg", scans)
# --- Picture tags of every kind ---------------------------------------------

def lossless_published(code, fmt, width, height, raw):
    """Formats 4 and 5 as published: the zlib stream right after the height."""
    return record(code, struct.pack("<HBHH", 1, fmt, width, height) + zlib.compress(raw), True)

# Format 5 pixels of 3 x 2 need 24 bytes; the streams hold 23.
write("movie-lossless5-short-stream.swf",
      movie([lossless_published(36, 5, 3, 2, bytes(23)), lossless_published(20, 5, 3, 2, bytes(23))]))
# Format 4 claiming 16384 x 16384 pixels from a stream of a few bytes.
write("movie-lossless4-16384-short-stream.swf", movie([lossless_published(20, 4, 16384, 16384, bytes(1000))]))

with open("../gray.jpg", "rb") as f:
    gray = f.read()  # 32 x 16 pixels

def jpeg3(ident, image, alpha):
    return record(35, struct.pack("<HI", ident, len(image)) + image + alpha, True)

# An alpha plane one byte short of the 512 that 32 x 16 pixels need; alpha
# data that are no zlib stream.
write("movie-jpeg3-alpha-short.swf",
      movie([jpeg3(1, gray, zlib.compress(bytes(511))), jpeg3(2, gray, b"\x77\x77\x77")]))
# An AlphaDataOffset far beyond the body's end, before a cut-off picture.
write("movie-jpeg3-offset-beyond-body.swf",
      movie([record(35, struct.pack("<HI", 1, 5000) + gray[:34], True)]))
# Whole JPEG data with an AlphaDataOffset of 0, as a Java graphics library
# writes them, and of one beyond the body: players show them opaque.
write("movie-jpeg3-offset-zero.swf",
      movie([record(35, struct.pack("<HI", 1, 0) + gray, True),
             record(35, struct.pack("<HI", 2, len(gray) + 1) + gray, True)]))
# DefineBits whose encoding tables are missing: no JPEGTables record at all
# before it (the one after it does not count).
tables, image = split_jpeg(gray)
write("movie-definebits-no-tables.swf", movie([record(6, b"\x01\x00" + image, True), record(8, tables, True)]))

def png(width, height, colour_type, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw))
            + chunk(b"IEND", b""))

def jpeg2(ident, data):
    return record(21, struct.pack("<H", ident) + data, True)

# A PNG of 16 x 16 RGBA pixels cut inside its pixel data.
whole = png(16, 16, 6, b"".join(b"\x00" + bytes(range(64)) for _ in range(16)))
write("movie-jpeg2-png-cut.swf", movie([jpeg2(1, whole[:70])]))
# A PNG header claiming 16384 x 16384 pixels, and a few bytes of pixels.
write("movie-jpeg2-png-16384-header.swf", movie([jpeg2(1, png(16384, 16384, 2, b"\x00" * 3)[:45])]))
# GIF data cut inside the pixels of their frame.
write("movie-jpeg2-gif-cut.swf", movie([jpeg2(1, gif((16, 16), (16, 16), b"\x02\x02\x44\x01\x00")[:27])]))
PY
