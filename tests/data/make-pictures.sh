#!/bin/sh
# Makes the picture fixtures in pictures/: small BMP, GIF and JPEG files
# written by ImageMagick's convert, and BMP files that convert cannot write
# (RLE4, RLE8 with deltas, top-down rows, OS/2 2.x and version 4 headers,
# masks after a 40-byte header, short palettes) written by python3 below. Each
# BMP and GIF has a PPM beside it, or shares one, holding the pixels it must
# decode to.
# Needs Debian's imagemagick and python3.
set -eu
cd "$(dirname "$0")/pictures"

# Source pictures, each with few enough colours for the depths it is used at.
python3 - <<'PY'
def ppm(name, width, height, pixels):
    with open(name, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(c for p in pixels for c in p))

sixteen = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (255, 0, 255),
           (255, 255, 255), (0, 0, 0), (128, 64, 32), (10, 200, 90), (60, 60, 60), (200, 150, 100),
           (30, 90, 220), (250, 128, 0), (90, 0, 160), (170, 170, 255)]
ppm("colours16.ppm", 7, 5, [sixteen[(x * 3 + y * 5) % 16] for y in range(5) for x in range(7)])
ppm("colours40.ppm", 9, 6, [((i * 6) % 256, (i * 37) % 256, (255 - i * 5) % 256)
                            for i in ((x + y * 9) % 40 for y in range(6) for x in range(9))])
ppm("black-white.ppm", 9, 6, [(0, 0, 0) if (x * x + y) % 3 else (255, 255, 255)
                              for y in range(6) for x in range(9)])
# Channels 0 or 255 only: exact at every channel depth.
corners = [(r, g, b) for r in (0, 255) for g in (0, 255) for b in (0, 255)]
ppm("corners.ppm", 5, 3, [corners[(x + 2 * y) % 8] for y in range(3) for x in range(5)])
PY

convert colours16.ppm -type truecolor BMP3:info-24.bmp
convert colours16.ppm -type truecolor BMP:v5-24.bmp
convert colours16.ppm -type truecolor BMP2:core-24.bmp
convert colours16.ppm -type palette BMP2:core-4.bmp
convert colours16.ppm -type palette -compress None BMP3:info-4.bmp
convert colours16.ppm -alpha set -define bmp3:alpha=true BMP3:info-32.bmp
convert colours16.ppm -alpha set -define bmp:subtype=ARGB8888 BMP:v5-argb8888.bmp
convert colours40.ppm -type palette -compress None BMP3:info-8.bmp
convert colours40.ppm -type palette -compress RLE BMP3:info-rle8.bmp
convert black-white.ppm -type palette -compress None BMP3:info-1.bmp
convert corners.ppm -define bmp:subtype=RGB565 BMP:v5-rgb565.bmp
convert corners.ppm -define bmp:subtype=RGB555 BMP:v5-rgb555.bmp
convert corners.ppm -alpha set -define bmp:subtype=ARGB4444 BMP:v5-argb4444.bmp
convert corners.ppm -alpha set -define bmp:subtype=ARGB1555 BMP:v5-argb1555.bmp

convert colours16.ppm gif-plain.gif
convert colours40.ppm -interlace GIF gif-interlaced.gif
# A 7 x 5 frame at (3, 2) on a 12 x 8 screen whose background is blue; the
# red pixels are transparent.
convert colours16.ppm -background '#0000FF' -transparent '#FF0000' -set page 12x8+3+2 \
  gif-transparent-offset.gif

convert colours16.ppm -quality 95 jpeg-7x5.jpg

python3 - <<'PY'
import struct

def ppm(name, width, height, pixels):
    with open(name, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(c for p in pixels for c in p))

def bmp(name, header, palette, data, entry_size=4):
    table = b"".join(bytes((b, g, r) + (0,) * (entry_size - 3)) for r, g, b in palette)
    offset = 14 + len(header) + len(table)
    body = header + table + data
    with open(name, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, offset) + body)

def info_header(width, height, bits, compression=0, colours=0, size=40, masks=()):
    h = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, 0, 2835, 2835,
                    colours, 0)
    h += b"".join(struct.pack("<I", m) for m in masks)
    return h + bytes(size - len(h)) if size > len(h) else h

def rows(width, height, bits, values, top_down=False):
    """values[y][x] are indices or packed pixels; y = 0 is the top row."""
    out = b""
    order = range(height) if top_down else reversed(range(height))
    for y in order:
        if bits == 24:
            line = b"".join(bytes((b, g, r)) for r, g, b in values[y])
        elif bits in (16, 32):
            line = b"".join(struct.pack("<H" if bits == 16 else "<I", v) for v in values[y])
        else:
            acc, line = 0, b""
            for x, v in enumerate(values[y]):
                acc = acc << bits | v
                if (x + 1) * bits % 8 == 0:
                    line += bytes((acc,)); acc = 0
            if width * bits % 8:
                line += bytes((acc << (8 - width * bits % 8),))
        out += line + bytes(-len(line) % 4)
    return out

palette16 = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (255, 0, 255),
             (255, 255, 255), (0, 0, 0), (128, 64, 32), (10, 200, 90), (60, 60, 60),
             (200, 150, 100), (30, 90, 220), (250, 128, 0), (90, 0, 160), (170, 170, 255)]

# RLE4, 7 x 4, written bottom line first: an absolute run of 5 (3 bytes and a
# pad byte) and a run of 2; a run of 7 alternating two indices; a delta from
# line 2 to (3, 3) and a run of 4; end of bitmap. Skipped pixels keep entry 0.
rle4 = bytes([0, 5, 0x12, 0x34, 0x50, 0, 2, 0x67, 0, 0,
              7, 0x89, 0, 0,
              0, 2, 3, 1, 4, 0xAB,
              0, 1])
bmp("rle4.bmp", info_header(7, 4, 4, compression=2, colours=16), palette16, rle4)
index_rows = [[0, 0, 0, 10, 11, 10, 11], [0] * 7, [8, 9, 8, 9, 8, 9, 8], [1, 2, 3, 4, 5, 6, 7]]
ppm("rle4.ppm", 7, 4, [palette16[i] for row in index_rows for i in row])

# RLE8, 6 x 4, 6 colours: a run of 3 and an absolute run of 3 (padded); an
# absolute run of 4 and an early end of line; a delta over the rest of line 2
# to (2, 3) and a run of 4; end of bitmap.
palette6 = palette16[:6]
rle8 = bytes([3, 1, 0, 3, 2, 3, 4, 0, 0, 0,
              0, 4, 5, 4, 3, 2, 0, 0,
              0, 2, 2, 1, 4, 5,
              0, 1])
bmp("rle8-delta.bmp", info_header(6, 4, 8, compression=1, colours=6), palette6, rle8)
index_rows = [[0, 0, 5, 5, 5, 5], [0] * 6, [5, 4, 3, 2, 0, 0], [1, 1, 1, 2, 3, 4]]
ppm("rle8-delta.ppm", 6, 4, [palette6[i] for row in index_rows for i in row])

# Top-down rows (negative height), 24 bits, 3 x 2 with padded rows.
pixels = [[(255, 0, 0), (0, 255, 0), (0, 0, 255)], [(1, 2, 3), (200, 100, 50), (255, 255, 255)]]
bmp("topdown-24.bmp", info_header(3, -2, 24), [], rows(3, 2, 24, pixels, top_down=True))
ppm("topdown-24.ppm", 3, 2, [p for row in pixels for p in row])

# OS/2 2.x header of 64 bytes, 8 bits, 4-byte palette entries.
indices = [[x % 3, (x + y) % 3, 2, 1, 0] for y in range(3) for x in [y]]
bmp("os2v2-8.bmp", info_header(5, 3, 8, colours=3, size=64), palette16[12:15],
    rows(5, 3, 8, indices))
ppm("os2v2-8.ppm", 5, 3, [palette16[12 + i] for row in indices for i in row])

# A palette shorter than the depth allows, by its colour count: indices 4 and
# 5 lie beyond it and come out black.
indices = [[0, 1, 2, 3, 4, 5], [5, 4, 3, 2, 1, 0]]
bmp("short-palette-8.bmp", info_header(6, 2, 8, colours=4), palette16[8:12],
    rows(6, 2, 8, indices))
ppm("short-palette-8.ppm", 6, 2, [palette16[8 + i] if i < 4 else (0, 0, 0)
                                  for row in indices for i in row])

# A version 4 header whose mask fields say 5-6-5 while the compression is
# BI_RGB: the masks do not count, so the pixels are 5-5-5.
words = [[0x7C00, 0x03E0, 0x001F, 0x7FFF], [0x0000, 0x7FE0, 0x7C1F, 0x03FF]]
colours = [[(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)],
           [(0, 0, 0), (255, 255, 0), (255, 0, 255), (0, 255, 255)]]
bmp("v4-16-ignored-masks.bmp", info_header(4, 2, 16, size=108, masks=(0xF800, 0x07E0, 0x001F)),
    [], rows(4, 2, 16, words))
ppm("v4-16-ignored-masks.ppm", 4, 2, [p for row in colours for p in row])

# Masks after a 40-byte header: 10 bits a channel in 32-bit pixels, blue
# highest; the top 8 bits of each count.
def pack1010(r, g, b):
    widen = lambda c: c << 2 | c >> 6
    return widen(b) << 20 | widen(g) << 10 | widen(r)
pixels = [[(255, 0, 0), (0, 255, 0), (0, 0, 255)], [(1, 2, 3), (200, 100, 50), (255, 255, 255)]]
bmp("masks-after-header-32.bmp",
    info_header(3, 2, 32, compression=3) + struct.pack("<III", 0x3FF, 0xFFC00, 0x3FF00000),
    [], rows(3, 2, 32, [[pack1010(*p) for p in row] for row in pixels]))
ppm("masks-after-header-32.ppm", 3, 2, [p for row in pixels for p in row])
PY

# ImageMagick must agree with the pixels each python-made file should give,
# except where the pixels are a choice of ours (black beyond a short palette)
# or where it reads otherwise: it takes 3-byte palette entries after an OS/2
# 2.x header, whose entries have 4 bytes, and widens 10-bit channels to 254.
for f in rle4 rle8-delta topdown-24 v4-16-ignored-masks; do
  convert "$f.bmp" -depth 8 "/tmp/check-$$.ppm"
  cmp -s "$f.ppm" "/tmp/check-$$.ppm" || echo "note: ImageMagick reads $f.bmp differently" >&2
  rm -f "/tmp/check-$$.ppm"
done

# The 7 x 5 picture as PNG, without the chunks that would date it.
convert colours16.ppm -strip -define png:exclude-chunks=date,time png-7x5.png
