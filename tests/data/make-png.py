#!/usr/bin/env python3
"""Makes the PNG fixtures in png/: one 9 x 7 picture in every colour type and
bit depth that PNG allows, some interlaced (Adam7), some with a tRNS chunk,
each with a PAM file beside it holding the pixels it must decode to (8 bits a
channel, straight alpha; 16-bit samples keep their high byte). Written here
byte by byte rather than by an image tool, so that every layout is certain.
Damaged files are made from these by the tests themselves.
Needs python3 only."""

import os
import struct
import zlib

WIDTH, HEIGHT = 9, 7
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def pack_row(samples, depth):
    """samples: the row's channel values in order, at the given bit depth."""
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc, bits = acc << depth | s, bits + depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def image_data(pixels, depth, interlaced):
    """pixels[y][x] is a tuple of channel values; every row gets filter 0."""
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    raw = bytearray()
    for x0, y0, dx, dy in passes:
        columns = range(x0, WIDTH, dx)
        if not columns:
            continue
        for y in range(y0, HEIGHT, dy):
            raw += b"\0" + pack_row([c for x in columns for c in pixels[y][x]], depth)
    return bytes(raw)


def png(name, colour_type, depth, pixels, palette=None, trns=None, interlaced=False):
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, depth, colour_type, 0, 0, int(interlaced))
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    if palette:
        data += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        data += chunk(b"tRNS", trns)
    data += chunk(b"IDAT", zlib.compress(image_data(pixels, depth, interlaced), 9)) + chunk(b"IEND", b"")
    with open(name + ".png", "wb") as f:
        f.write(data)


def pam(name, rgba, with_alpha):
    """rgba[y][x] = (r, g, b, a) at 8 bits, straight."""
    depth = 4 if with_alpha else 3
    tuple_type = b"RGB_ALPHA" if with_alpha else b"RGB"
    head = b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n" % (
        WIDTH, HEIGHT, depth, tuple_type)
    body = bytes(c for row in rgba for p in row for c in p[:depth])
    with open(name + ".pam", "wb") as f:
        f.write(head + body)


def grid(value):
    return [[value(x, y) for x in range(WIDTH)] for y in range(HEIGHT)]


def wide(v):
    """A 16-bit sample whose high byte is v; the low byte differs from v, so
    that a reader keeping the wrong byte, or rounding, is caught."""
    return v << 8 | (0x5A if v < 0x80 else 0xA5)


def gray(depth, interlaced=False, transparent=None):
    top = (1 << min(depth, 8)) - 1
    level = grid(lambda x, y: (x * 3 + y * 5) % (top + 1))
    scale = 255 // top
    name = "gray%d%s%s" % (depth, "-interlaced" if interlaced else "", "-trns" if transparent is not None else "")
    samples = grid(lambda x, y: (wide(level[y][x]) if depth == 16 else level[y][x],))
    trns = None if transparent is None else struct.pack(">H", wide(transparent) if depth == 16 else transparent)
    png(name, 0, depth, samples, trns=trns, interlaced=interlaced)
    pam(name, grid(lambda x, y: (level[y][x] * scale,) * 3 +
                   (0 if level[y][x] == transparent else 255,)), transparent is not None)


def colour(x, y):
    return ((x * 37 + y * 11) % 256, (y * 53 + 7) % 256, (x * y * 29 + 200) % 256)


def rgb(depth, interlaced=False, transparent=False):
    name = "rgb%d%s%s" % (depth, "-interlaced" if interlaced else "", "-trns" if transparent else "")
    key = colour(2, 1)
    samples = grid(lambda x, y: tuple(wide(c) for c in colour(x, y)) if depth == 16 else colour(x, y))
    trns = None
    if transparent:
        trns = b"".join(struct.pack(">H", wide(c) if depth == 16 else c) for c in key)
    png(name, 2, depth, samples, trns=trns, interlaced=interlaced)
    pam(name, grid(lambda x, y: colour(x, y) + (0 if transparent and colour(x, y) == key else 255,)),
        transparent)


def alpha(x, y):
    return (x * 31 + y * 17) % 256


def gray_alpha(depth):
    name = "grayalpha%d" % depth
    level = grid(lambda x, y: (x * 23 + y * 41) % 256)
    samples = grid(lambda x, y: (level[y][x], alpha(x, y)) if depth == 8
                   else (wide(level[y][x]), wide(alpha(x, y))))
    png(name, 4, depth, samples)
    pam(name, grid(lambda x, y: (level[y][x],) * 3 + (alpha(x, y),)), True)


def rgba(depth, interlaced=False):
    name = "rgba%d%s" % (depth, "-interlaced" if interlaced else "")
    samples = grid(lambda x, y: colour(x, y) + (alpha(x, y),) if depth == 8
                   else tuple(wide(c) for c in colour(x, y) + (alpha(x, y),)))
    png(name, 6, depth, samples, interlaced=interlaced)
    pam(name, grid(lambda x, y: colour(x, y) + (alpha(x, y),)), True)


def indexed(depth, interlaced=False, transparent=False):
    name = "palette%d%s%s" % (depth, "-interlaced" if interlaced else "", "-trns" if transparent else "")
    count = 1 << depth
    entries = [((i * 67) % 256, (i * 131 + 40) % 256, (255 - i * 13) % 256) for i in range(min(count, 40))]
    index = grid(lambda x, y: (x * 5 + y * 3) % len(entries))
    # tRNS may be shorter than the palette: later entries stay opaque.
    opacity = [(i * 90) % 256 for i in range(len(entries) // 2)] if transparent else []
    png(name, 3, depth, grid(lambda x, y: (index[y][x],)), palette=entries,
        trns=bytes(opacity) if transparent else None, interlaced=interlaced)
    pam(name, grid(lambda x, y: entries[index[y][x]] +
                   (opacity[index[y][x]] if index[y][x] < len(opacity) else 255,)), transparent)


os.makedirs(os.path.join(os.path.dirname(os.path.abspath(__file__)), "png"), exist_ok=True)
os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "png"))
for depth in (1, 2, 4, 8, 16):
    gray(depth)
gray(8, transparent=3)
gray(16, transparent=20)
gray(1, interlaced=True)
for depth in (8, 16):
    rgb(depth)
    gray_alpha(depth)
    rgba(depth)
rgb(8, transparent=True)
rgb(16, transparent=True)
rgba(8, interlaced=True)
for depth in (1, 2, 4, 8):
    indexed(depth)
indexed(8, transparent=True)
indexed(4, interlaced=True)
indexed(2, transparent=True)
