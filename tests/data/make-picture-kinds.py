#!/usr/bin/python3
"""Makes picture-kinds.swf: one small picture of every kind of picture tag,
and beside it, in picture-kinds/, the picture each tag must give as
straight RGBA (PAM files, tagNN.pam: RGB_ALPHA, or RGB for opaque ones).

Records, by index:
   0 SetBackgroundColor
   1 JPEGTables: the encoding tables of the DefineBits picture
   2 DefineBits (id 1): its image data (frame header, scan)
   3 DefineBitsJPEG2 (id 2): PNG data, RGBA with translucent pixels
   4 DefineBitsJPEG2 (id 3): GIF data with a transparent colour
   5 DefineBitsJPEG3 (id 4): JPEG behind FF D9 FF D8, premultiplied by its
     alpha plane
   6 DefineBitsJPEG4 (id 5): the same with a deblocking value
   7 DefineBitsJPEG3 (id 6): PNG data with a palette and tRNS, no alpha data
   8 DefineBitsLossless (id 7): format 4, 15-bit colours, rows padded
   9 DefineBitsLossless (id 8): format 5, its unused first bytes not 255
  10 DefineBitsLossless2 (id 9): format 5, translucent, premultiplied
  11 DefineBitsLossless2 (id 10): format 3, translucent colour table
  12 DefineBitsLossless2 (id 11): format 4, which has no alpha
  13 DefineBitsJPEG2 (id 12): PNG data, 16-bit grey
  14 ShowFrame, 15 End

The expected pixels of JPEG data are Pillow's decoding of them; all others
are computed here from the values written. Premultiplied colours are
divided by alpha as the library does: rounded, at most 255, 0 for alpha 0.
Needs Python 3 with Pillow (Debian's python3-pil).
"""
import io
import os
import struct
import zlib

from PIL import Image, ImageDraw

from swf_fixtures import split_jpeg

os.chdir(os.path.dirname(os.path.abspath(__file__)))
OUT = "picture-kinds"


def record(code, body):
    if len(body) < 63:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 63, len(body)) + body


def movie(records):
    # 550 x 400 pixels in a RECT of 16-bit fields, 12 frames a second, 1 frame.
    frame = bytes.fromhex("80 00 01 57 C0 00 00 FA 00") + bytes.fromhex("00 0C 01 00")
    rest = frame + b"".join(records)
    return b"FWS" + bytes([10]) + struct.pack("<I", 8 + len(rest)) + rest


def premultiply(c, a):
    return (c * a + 127) // 255


def unpremultiply(c, a):
    return 0 if a == 0 else min(255, (c * 255 + a // 2) // a)


def write_pam(index, width, height, pixels):
    """pixels: rows of (r, g, b) or (r, g, b, a) tuples."""
    depth = len(pixels[0][0])
    with open(os.path.join(OUT, "tag%02d.pam" % index), "wb") as f:
        f.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n"
                % (width, height, depth, b"RGB_ALPHA" if depth == 4 else b"RGB"))
        for row in pixels:
            for pixel in row:
                f.write(bytes(pixel))


def pixels_of(image):
    return [[image.getpixel((x, y)) for x in range(image.width)] for y in range(image.height)]


def photo(width, height):
    """A small picture with gradients and a disc, as JPEG pictures are."""
    image = Image.new("RGB", (width, height))
    for y in range(height):
        for x in range(width):
            image.putpixel((x, y), (x * 255 // (width - 1), y * 255 // (height - 1), 160))
    ImageDraw.Draw(image).ellipse((width // 4, height // 4, width * 3 // 4, height * 3 // 4),
                                  fill=(250, 240, 40))
    return image


def jpeg_bytes(image):
    buffer = io.BytesIO()
    image.save(buffer, "JPEG", quality=90)
    return buffer.getvalue()


def png_bytes(image, **options):
    buffer = io.BytesIO()
    image.save(buffer, "PNG", **options)
    return buffer.getvalue()


def alpha_ramp(width, height):
    """Transparent on the left, opaque on the right, a step in between."""
    return [[0 if x == 0 else 255 if x == width - 1 else (x * 255 // (width - 1) + y * 17) % 256
             for x in range(width)] for y in range(height)]


def define_bits(records):
    image = photo(24, 16)
    data = jpeg_bytes(image)
    tables, rest = split_jpeg(data)
    records.append(record(8, tables))
    records.append(record(6, struct.pack("<H", 1) + rest))
    write_pam(2, 24, 16, pixels_of(Image.open(io.BytesIO(data)).convert("RGB")))


def jpeg2_png(records):
    image = Image.new("RGBA", (8, 6))
    for y in range(6):
        for x in range(8):
            image.putpixel((x, y), (x * 32, 255 - y * 40, 90, [0, 40, 128, 255, 255, 200, 1, 77][x]))
    records.append(record(21, struct.pack("<H", 2) + png_bytes(image)))
    write_pam(3, 8, 6, pixels_of(image))


def jpeg2_gif(records):
    image = Image.new("P", (7, 5))
    image.putpalette([0, 0, 0, 255, 0, 0, 0, 200, 0, 30, 60, 250] + [0] * (252 * 3))
    for y in range(5):
        for x in range(7):
            image.putpixel((x, y), (x + y) % 4)
    buffer = io.BytesIO()
    image.save(buffer, "GIF", transparency=0)
    records.append(record(21, struct.pack("<H", 3) + buffer.getvalue()))
    write_pam(4, 7, 5, pixels_of(Image.open(io.BytesIO(buffer.getvalue())).convert("RGBA")))


def jpeg_with_alpha(records, index, code, ident):
    width, height = 20, 12
    alpha = alpha_ramp(width, height)
    straight = photo(width, height)
    stored = Image.new("RGB", (width, height))
    for y in range(height):
        for x in range(width):
            stored.putpixel((x, y), tuple(premultiply(c, alpha[y][x]) for c in straight.getpixel((x, y))))
    data = b"\xff\xd9\xff\xd8" + jpeg_bytes(stored)
    head = struct.pack("<HI", ident, len(data)) + (struct.pack("<H", 0x0180) if code == 90 else b"")
    plane = zlib.compress(b"".join(bytes(row) for row in alpha), 9)
    records.append(record(code, head + data + plane))
    decoded = Image.open(io.BytesIO(data[4:])).convert("RGB")
    write_pam(index, width, height,
              [[tuple(unpremultiply(c, alpha[y][x]) for c in decoded.getpixel((x, y))) + (alpha[y][x],)
                for x in range(width)] for y in range(height)])


def jpeg3_png(records):
    image = Image.new("P", (6, 4))
    image.putpalette([10, 20, 30, 200, 100, 0, 0, 90, 180] + [0] * (253 * 3))
    for y in range(4):
        for x in range(6):
            image.putpixel((x, y), (x * y + x) % 3)
    data = png_bytes(image, transparency=bytes([255, 0, 128]))
    records.append(record(35, struct.pack("<HI", 6, len(data)) + data))
    write_pam(7, 6, 4, pixels_of(Image.open(io.BytesIO(data)).convert("RGBA")))


def lossless(code, ident, fmt, width, height, head, raw):
    return record(code, struct.pack("<HBHH", ident, fmt, width, height) + head + zlib.compress(raw, 9))


def rgb15(records, index, code, ident):
    width, height = 5, 3
    fives = [[((x * 7 + y) % 32, (x * 3 + y * 11) % 32, (31 - x * 5) % 32) for x in range(width)]
             for y in range(height)]
    raw = b""
    for row in fives:
        line = b"".join(struct.pack(">H", r << 10 | g << 5 | b) for r, g, b in row)
        raw += line + bytes(-len(line) % 4)
    records.append(lossless(code, ident, 4, width, height, b"", raw))
    write_pam(index, width, height, [[tuple((c * 255 + 15) // 31 for c in p) for p in row] for row in fives])


def argb(records, index, code, ident):
    width, height = 6, 4
    straight = [[(x * 40, y * 60, 255 - x * 20) for x in range(width)] for y in range(height)]
    alpha = alpha_ramp(width, height)
    raw = b""
    for y in range(height):
        for x in range(width):
            if code == 36:
                a = alpha[y][x]
                raw += bytes([a] + [premultiply(c, a) for c in straight[y][x]])
            else:
                raw += bytes([(x * 37) % 256] + list(straight[y][x]))  # the first byte is unused
    records.append(lossless(code, ident, 5, width, height, b"", raw))
    if code == 36:
        write_pam(index, width, height,
                  [[tuple(unpremultiply(premultiply(c, alpha[y][x]), alpha[y][x]) for c in straight[y][x])
                    + (alpha[y][x],) for x in range(width)] for y in range(height)])
    else:
        write_pam(index, width, height, straight)


def colour_mapped_alpha(records):
    width, height = 5, 3
    table = [(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0), (255, 255, 255, 64)]
    stored = [(premultiply(r, a), premultiply(g, a), premultiply(b, a), a) for r, g, b, a in table]
    indices = [[(x + 2 * y) % 4 for x in range(width)] for y in range(height)]
    raw = b"".join(bytes(e) for e in stored)
    raw += b"".join(bytes(row) + bytes(8 - width) for row in indices)
    records.append(lossless(36, 10, 3, width, height, bytes([len(table) - 1]), raw))
    straight = [tuple(unpremultiply(c, e[3]) for c in e[:3]) + (e[3],) for e in stored]
    write_pam(11, width, height, [[straight[i] for i in row] for row in indices])


def jpeg2_png16(records):
    image = Image.new("I;16", (9, 3))
    for y in range(3):
        for x in range(9):
            image.putpixel((x, y), x * 7000 + y * 300)
    records.append(record(21, struct.pack("<H", 12) + png_bytes(image)))
    write_pam(13, 9, 3, [[(v >> 8,) * 3 for v in row] for row in pixels_of(image)])


os.makedirs(OUT, exist_ok=True)
records = [record(9, b"\x20\x40\x60")]
define_bits(records)
jpeg2_png(records)
jpeg2_gif(records)
jpeg_with_alpha(records, 5, 35, 4)
jpeg_with_alpha(records, 6, 90, 5)
jpeg3_png(records)
rgb15(records, 8, 20, 7)
argb(records, 9, 20, 8)
argb(records, 10, 36, 9)
colour_mapped_alpha(records)
rgb15(records, 12, 36, 11)
jpeg2_png16(records)
records += [record(1, b""), record(0, b"")]
with open("picture-kinds.swf", "wb") as f:
    f.write(movie(records))
