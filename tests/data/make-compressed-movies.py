#!/usr/bin/env python3
"""Makes the compressed movies with wrong lengths and damage, in compressed/.

All hold ffmpeg-mjpeg.swf (5241 bytes, 15 records, the frame header 19 bytes)
compressed as Flash stores movies: zlib after the header block (CWS), or LZMA
with the compressed length and the 5 property bytes before the data (ZWS).

{cws,zws}-filelength-{0,1,4294967295}.swf: FileLength says that, the data are
whole. Players open such movies; 0 and 1 cannot even hold the header.
{cws,zws}-filelength-3000.swf: FileLength 3000, which cuts record 6 (offset
1792, 1702 bytes) short; the data go on to the movie's end.
cws-damaged.swf: the zlib data are flushed to a byte boundary after the first
3000 bytes of the movie, and the next block has the invalid type 3: the
first 3000 bytes inflate, then the data are damaged.
zws-cut.swf: the LZMA file cut after 2500 of its bytes.
"""
import lzma
import os
import struct
import zlib

os.chdir(os.path.dirname(os.path.abspath(__file__)))

with open("ffmpeg-mjpeg.swf", "rb") as f:
    MOVIE = f.read()


def cws(movie, file_length=None):
    header = movie[3:4] + struct.pack("<I", len(movie) if file_length is None else file_length)
    return b"CWS" + header + zlib.compress(movie[8:], 9)


def zws(movie, file_length=None):
    header = movie[3:4] + struct.pack("<I", len(movie) if file_length is None else file_length)
    # Python writes the .lzma form: 5 property bytes, an 8-byte size, the data.
    alone = lzma.compress(movie[8:], format=lzma.FORMAT_ALONE)
    properties, packed = alone[:5], alone[13:]
    return b"ZWS" + header + struct.pack("<I", len(packed)) + properties + packed


def damaged_cws(movie, intact):
    deflater = zlib.compressobj(9)
    head = deflater.compress(movie[8:intact]) + deflater.flush(zlib.Z_FULL_FLUSH)
    tail = deflater.compress(movie[intact:]) + deflater.flush()
    # A block header of its own byte: final bit 1, type 3, which does not exist.
    return b"CWS" + movie[3:8] + head + b"\x07" + tail[1:]


def write(name, data):
    with open(os.path.join("compressed", name), "wb") as f:
        f.write(data)


os.makedirs("compressed", exist_ok=True)
for length in (0, 1, 3000, 4294967295):
    write("cws-filelength-%d.swf" % length, cws(MOVIE, length))
    write("zws-filelength-%d.swf" % length, zws(MOVIE, length))
write("cws-damaged.swf", damaged_cws(MOVIE, 3000))
write("zws-cut.swf", zws(MOVIE)[:2500])
