#!/usr/bin/env python3
"""Makes movies that need much more memory than their files take, for the
memory limit (--max-memory).

Into limits/ (small, for the tests):
  cws-4m.swf        a CWS movie whose one DefineBinaryData record holds
                    4 MiB of zeros: 4 MiB + 54 bytes inflated, 4 KB on disk
  lossless-1024.swf a DefineBitsLossless picture of 1024 x 1024 pixels
                    (format 3, one colour: 4 MiB drawn), then one of 2 x 2

With --big DIR, into DIR (for measuring peak memory, not kept):
  cws-1g.swf        the same as cws-4m.swf with 1 GiB of zeros: about 1 MB
  lossless-16384.swf  a DefineBitsLossless picture of 16384 x 16384 pixels
                    (format 3: 256 MiB of indices, 1 GiB drawn): about 261 KB

Only Python's own zlib; the zeros are deflated in pieces, never held whole.
"""
import os
import struct
import sys
import zlib

from swf_fixtures import rect, record

PIECE = 16 << 20


def zeros_deflated(deflater, count):
    """count zero bytes through deflater, piece by piece."""
    out = []
    while count > 0:
        n = min(PIECE, count)
        out.append(deflater.compress(bytes(n)))
        count -= n
    return b"".join(out)


def long_record_header(code, length):
    return struct.pack("<HI", code << 6 | 63, length)


def movie_header(version, file_length):
    frame = rect(0, 11000, 0, 8000) + struct.pack("<HH", 24 << 8, 1)
    return b"FWS" + bytes([version]) + struct.pack("<I", file_length), frame


def binary_cws(zeros):
    """A CWS movie: one DefineBinaryData record (tag 1, zeros bytes of
    data), then End."""
    binary_head = long_record_header(87, 6 + zeros) + struct.pack("<HI", 1, 0)
    end = record(0, b"")
    block, frame = movie_header(10, 0)
    length = len(block) + len(frame) + len(binary_head) + zeros + len(end)
    block = b"CWS" + block[3:4] + struct.pack("<I", length)
    deflater = zlib.compressobj(9)
    data = deflater.compress(frame + binary_head) + zeros_deflated(deflater, zeros)
    data += deflater.compress(end) + deflater.flush()
    return block + data


def colour_mapped(character, side):
    """A DefineBitsLossless record of format 3, side x side pixels of the
    one colour of its table; rows are padded to whole 32-bit words."""
    deflater = zlib.compressobj(9)
    row_bytes = (side + 3) // 4 * 4
    rows = deflater.compress(bytes([200, 40, 40])) + zeros_deflated(deflater, row_bytes * side)
    rows += deflater.flush()
    body = struct.pack("<HBHHB", character, 3, side, side, 0) + rows
    return long_record_header(20, len(body)) + body


def lossless_fws(sides):
    records = b"".join(colour_mapped(i + 1, side) for i, side in enumerate(sides)) + record(0, b"")
    block, frame = movie_header(10, 0)
    length = len(block) + len(frame) + len(records)
    return b"FWS" + block[3:4] + struct.pack("<I", length) + frame + records


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    if len(sys.argv) == 3 and sys.argv[1] == "--big":
        write(sys.argv[2], "cws-1g.swf", binary_cws(1 << 30))
        write(sys.argv[2], "lossless-16384.swf", lossless_fws([16384]))
    else:
        folder = os.path.join(here, "limits")
        write(folder, "cws-4m.swf", binary_cws(4 << 20))
        write(folder, "lossless-1024.swf", lossless_fws([1024, 2]))
