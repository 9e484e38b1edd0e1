#!/usr/bin/env python3
"""Makes keep-size.swf, a movie that draws one sprite twice, and
keep-size-2x.png, the same sprite drawn at twice the resolution, for the
README's example of replace --keep-size:

  character 1   DefineBitsLossless, the sprite at 32 x 32 pixels
  shape 10      DefineShape: styles up front; the sprite three times its
                size, unsmoothed, at (40, 60) on the stage
  shape 11      DefineShape3: no styles up front; a style-change record
                brings the fill, the sprite three times its size turned
                by 20 degrees, at (250, 40)

Both shapes are exactly the sprite's area, so a picture of another size
put in without --keep-size shows clipped or stretched at its edges.
"""
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from swf_fixtures import Records, bitmap, matrix, rect, record, styles  # noqa: E402

os.chdir(os.path.dirname(os.path.abspath(__file__)))

ONE = 0x10000
SIZE = 32    # pixels of the sprite in the movie
SCALE = 3    # on the stage
# A bitmap fill's matrix maps picture pixels, one unit each, to twips, 20 to
# a pixel of the stage: three times the size is a scale of 60.
TWIPS = 20


def sprite(n):
    """The sprite at n x n pixels, as rows of (r, g, b): a target of rings
    on a blue ground, crossed by a diagonal stripe, sampled at the centre
    of each pixel so that every size draws the same figure."""
    rows = []
    for y in range(n):
        row = []
        for x in range(n):
            u, v = (x + 0.5) / n - 0.5, (y + 0.5) / n - 0.5
            r = math.hypot(u, v)
            if abs(u + v) < 0.06:
                row.append((250, 250, 250))
            elif r < 0.45 and int(r * 14) % 2 == 0:
                row.append((230, 40, 40))
            elif r < 0.45:
                row.append((250, 210, 60))
            else:
                row.append((40, 80, 170))
        rows.append(row)
    return rows


def lossless(character, rows):
    # Format 5: a byte before each pixel (alpha in DefineBitsLossless2).
    pixels = bytes(v for row in rows for rgb in row for v in (255,) + rgb)
    n = len(rows)
    return record(20, struct.pack("<HBHH", character, 5, n, n) + zlib.compress(pixels, 9))


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    n = len(rows)
    raw = b"".join(b"\x00" + bytes(v for rgb in row for v in rgb) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def corners(a, b, c, d, tx, ty):
    """The edges around the picture's area under the matrix, in twips."""
    side = SIZE
    points = [(0, 0), (side, 0), (side, side), (0, side)]
    placed = [(round(a * u + c * v + tx), round(b * u + d * v + ty)) for u, v in points]
    return placed


def outline(edges, placed):
    for (x0, y0), (x1, y1) in zip(placed, placed[1:] + placed[:1]):
        edges.to(x1 - x0, y1 - y0)
    return edges.end()


def bounds(placed):
    xs, ys = [p[0] for p in placed], [p[1] for p in placed]
    return min(xs), max(xs), min(ys), max(ys)


def shape10():
    tx, ty = 40 * 20, 60 * 20
    placed = corners(SCALE * TWIPS, 0, 0, SCALE * TWIPS, tx, ty)
    arrays = styles([bitmap(0x43, 1, matrix((SCALE * TWIPS * ONE, SCALE * TWIPS * ONE), None, (tx, ty)))],
                    [])
    edges = outline(Records(1, 0).style(move=placed[0], fill0=1), placed)
    return record(2, struct.pack("<H", 10) + rect(*bounds(placed)) + arrays + edges, long_form=True)


def shape11():
    angle = math.radians(20)
    a, b = SCALE * TWIPS * math.cos(angle), SCALE * TWIPS * math.sin(angle)
    tx, ty = 250 * 20, 40 * 20
    placed = corners(a, b, -b, a, tx, ty)
    fill = bitmap(0x43, 1, matrix((round(a * ONE), round(a * ONE)), (round(b * ONE), round(-b * ONE)), (tx, ty)))
    # The record that brings the arrays has no bits for an index into them
    # (its widths are the old ones, 0): the next record chooses the fill.
    edges = outline(Records(0, 0).style(move=placed[0], new=(styles([fill], []), 1, 0)).style(fill0=1),
                    placed)
    return record(32, struct.pack("<H", 11) + rect(*bounds(placed)) + styles([], []) + edges,
                  long_form=True)


def place(depth, character):
    return record(26, struct.pack("<BHH", 0x02, depth, character))


def main():
    records = (record(69, struct.pack("<I", 0)) + record(9, bytes([230, 230, 220]))
               + lossless(1, sprite(SIZE)) + shape10() + shape11()
               + place(1, 10) + place(2, 11) + record(1, b"") + record(0, b""))
    frame = rect(0, 400 * 20, 0, 300 * 20) + struct.pack("<HH", 12 << 8, 1)
    body = frame + records
    with open("keep-size.swf", "wb") as f:
        f.write(b"FWS" + bytes([8]) + struct.pack("<I", 8 + len(body)) + body)
    with open("keep-size-2x.png", "wb") as f:
        f.write(png(sprite(SIZE * 2)))


main()
