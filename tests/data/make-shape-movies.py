#!/usr/bin/env python3
"""Makes shapes.swf, a movie of every shape tag with the fills and line styles
that shapes can hold, drawing two pictures:

  character 1   DefineBitsLossless, 8 x 6 pixels
  character 2   DefineBitsLossless2, 4 x 4 pixels
  shape 10      DefineShape: styles up front, a clipped bitmap fill of 1
  shape 11      DefineShape2: 300 fill styles and 2 line styles, both
                counts in the extended form (0xFF, then 16 bits); repeating
                and non-smoothed repeating fills of 2, a clipped one of 1
  shape 12      DefineShape3: no styles up front; a style-change record
                brings a non-smoothed clipped fill of 1 (rotated and skewed)
                and a gradient, a later one a clipped fill of 2. The bits
                that pad the records to the new arrays and the unused bits
                of the rotated matrix's last byte are ones, and its
                translation fields are wider than they need to be: none of
                it may change when the shape is written back. The record
                that brings the later arrays clears the fill and line it
                had chosen, whose indices would reach past them (players
                such as Ruffle stop at such an index)
  shape 13      DefineShape4: a focal gradient, a repeating fill of 1, a
                line style filled with 2 (miter join) and a plain one
  shape 14      DefineMorphShape: a clipped fill of 1 from one matrix to
                another, a radial gradient, a line style
  shape 15      DefineMorphShape2: a focal gradient and a line style
                filled with 2
  shape 16      DefineShape: a solid fill only
  ExportAssets  character 1 as "tile"; SymbolClass: character 2 as "Logo"
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from swf_fixtures import (Records, bitmap, count, gradient, line, line2, matrix, rect,  # noqa: E402
                          record, solid, styles)

os.chdir(os.path.dirname(os.path.abspath(__file__)))

ONE = 0x10000  # 1.0 in 16.16 fixed point


def shape(code, character, arrays, records, bounds=(0, 4000, 0, 3000)):
    body = struct.pack("<H", character) + rect(*bounds)
    if code == 83:
        body += rect(*bounds) + b"\x00"
    return record(code, body + arrays + records, long_form=True)


def morph(code, character, fills, lines, start, end):
    body = struct.pack("<H", character) + rect(0, 2000, 0, 2000) + rect(0, 3000, 0, 2500)
    if code == 84:
        body += rect(0, 2000, 0, 2000) + rect(0, 3000, 0, 2500) + b"\x01"
    arrays = count(len(fills)) + b"".join(fills) + count(len(lines)) + b"".join(lines)
    return record(code, body + struct.pack("<I", len(arrays) + len(start)) + arrays + start + end,
                  long_form=True)


def lossless(code, character, width, height):
    # Format 5: one 32-bit pixel each, alpha (or an unused byte) first.
    pixels = bytes(v for y in range(height) for x in range(width)
                   for v in (255, x * 30 % 256, y * 40 % 256, 200))
    return record(code, struct.pack("<HBHH", character, 5, width, height) + zlib.compress(pixels),
                  long_form=True)


def place(depth, character):
    return record(26, struct.pack("<BHH", 0x02, depth, character))


def shape10():
    arrays = styles([bitmap(0x41, 1, matrix((2 * ONE, 2 * ONE), None, (200, 300))),
                     solid((200, 30, 30))],
                    [line(20, (0, 0, 0))])
    edges = Records(2, 1).style(move=(200, 300), fill0=1, line=1).box(320, 240).end()
    return shape(2, 10, arrays, edges)


def shape11():
    fills = [solid((i % 256, i * 7 % 256, i * 13 % 256)) for i in range(300)]
    fills[40] = bitmap(0x40, 2, matrix((ONE * 5, ONE * 5), None, (-100, 60)))
    fills[254] = bitmap(0x42, 2, matrix(None, None, (40, 40)))
    fills[299] = bitmap(0x41, 1, matrix((ONE, ONE), None, (0, 0)))
    arrays = styles(fills, [line(40, (10, 20, 30)), line(60, (40, 50, 60))], extended=True)
    edges = (Records(9, 2).style(move=(100, 100), fill0=41, line=1).box(400, 400)
             .style(move=(600, 100), fill0=255, line=2).box(300, 300)
             .style(move=(1000, 100), fill0=300).curve(200, -100, 200, 100).to(-400, 0).end())
    return shape(22, 11, arrays, edges)


def shape12():
    rotated = matrix((int(0.8 * ONE), int(1.2 * ONE)), (int(0.6 * ONE), int(-0.3 * ONE)), (500, 700),
                     widths=(None, None, 20), padding=0x7F)
    first = styles([bitmap(0x43, 1, rotated),
                    gradient(0x10, matrix((ONE // 10, ONE // 10), None, (800, 800)),
                             [(0, (255, 0, 0)), (128, (0, 255, 0)), (255, (0, 0, 255))], alpha=128)],
                   [line(30, (0, 0, 0), 255)])
    second = styles([bitmap(0x41, 2, matrix((ONE * 3, ONE * 3), (ONE // 4, 0), (2000, 100)))], [])
    edges = (Records(0, 0).style(move=(500, 700), new=(first, 2, 1), pad=0x1F)
             .style(fill0=1, line=1).box(800, 600)
             .style(move=(1500, 700), fill0=2).box(500, 500)
             .style(move=(2000, 100), fill0=0, line=0, new=(second, 1, 0), pad=0)
             .style(fill1=1).box(400, 400).end())
    return shape(32, 12, styles([], []), edges)


def shape13():
    arrays = styles(
        [gradient(0x13, matrix((ONE // 8, ONE // 8), None, (1000, 1000)),
                  [(0, (255, 255, 0)), (255, (0, 128, 255))], alpha=255, spread=1, interpolation=1,
                  focal=-128),
         bitmap(0x40, 1, matrix((ONE * 4, ONE * 4), None, (0, 0)))],
        [line2(100, fill=bitmap(0x41, 2, matrix((ONE * 10, ONE * 10), None, (300, 300))), join=2,
               miter=3 << 8),
         line2(40, rgba=(0, 0, 0, 128), cap=2, no_close=True)])
    edges = (Records(2, 2).style(move=(100, 100), fill0=1, line=1).box(1000, 800)
             .style(move=(1200, 100), fill0=2, line=2).box(600, 600).end())
    return shape(83, 13, arrays, edges)


def morph_edges(box, styles=True):
    """Start edges choose the styles; end edges only follow them."""
    if not styles:
        return Records(0, 0).style(move=(0, 0)).box(*box).end()
    return Records(1, 1).style(move=(0, 0), fill0=1, line=1).box(*box).end()


def shape14():
    fills = [bytes([0x41]) + struct.pack("<H", 1) + matrix((ONE * 2, ONE * 2), None, (0, 0))
             + matrix((ONE * 3, ONE * 2), (ONE // 2, 0), (100, 50)),
             bytes([0x12]) + matrix((ONE // 16, ONE // 16), None, (1000, 1000))
             + matrix((ONE // 12, ONE // 12), None, (1500, 1200))
             + bytes([2]) + bytes([0, 255, 0, 0, 255, 0, 0, 0, 255, 255])
             + bytes([255, 0, 0, 255, 255, 255, 255, 255, 255, 128])]
    lines = [struct.pack("<HH", 20, 60) + bytes([0, 0, 0, 255, 255, 0, 0, 255])]
    return morph(46, 14, fills, lines, morph_edges((2000, 2000)), morph_edges((3000, 2500), styles=False))


def shape15():
    focal = (bytes([0x13]) + matrix((ONE // 16, ONE // 16), None, (1000, 1000))
             + matrix((ONE // 10, ONE // 10), None, (1500, 1200))
             + bytes([0x02]) + bytes([0, 255, 0, 0, 255, 0, 0, 255, 0, 255])
             + bytes([255, 0, 0, 255, 255, 255, 0, 0, 255, 255]) + struct.pack("<hh", 64, -64))
    line_fill = (bytes([0x40]) + struct.pack("<H", 2) + matrix((ONE * 10, ONE * 10), None, (0, 0))
                 + matrix((ONE * 20, ONE * 20), None, (0, 0)))
    lines = [struct.pack("<HHBB", 80, 160, 0x08, 0x00) + line_fill]
    return morph(84, 15, [focal], lines, morph_edges((2000, 2000)), morph_edges((3000, 2500), styles=False))


def shape16():
    arrays = styles([solid((0, 120, 0))], [])
    return shape(2, 16, arrays, Records(1, 0).style(move=(0, 0), fill0=1).box(500, 500).end())


def names(code, pairs):
    return record(code, struct.pack("<H", len(pairs))
                  + b"".join(struct.pack("<H", c) + n.encode() + b"\0" for c, n in pairs))


def movie(records, version=10):
    frame = rect(0, 11000, 0, 8000, 16) + struct.pack("<HH", 12 << 8, 1)
    rest = frame + records + record(0, b"")
    return b"FWS" + bytes([version]) + struct.pack("<I", 8 + len(rest)) + rest


def main():
    shapes = [shape10(), shape11(), shape12(), shape13(), shape14(), shape15(), shape16()]
    records = (record(69, struct.pack("<I", 0)) + record(9, b"\xff\xff\xff")
               + lossless(20, 1, 8, 6) + lossless(36, 2, 4, 4) + b"".join(shapes)
               + names(56, [(1, "tile")]) + names(76, [(2, "Logo")])
               + b"".join(place(i + 1, 10 + i) for i in range(len(shapes))) + record(1, b""))
    with open("shapes.swf", "wb") as f:
        f.write(movie(records))


main()
