"""Pieces shared by the scripts that make test files and fuzz seeds."""
import struct


def jpeg_segments(jpeg):
    """The segments of a JPEG stream before its scan, and the rest."""
    pos, found = 2, []
    while jpeg[pos + 1] != 0xDA:
        length = struct.unpack(">H", jpeg[pos + 2:pos + 4])[0]
        found.append(jpeg[pos:pos + 2 + length])
        pos += 2 + length
    return found, jpeg[pos:]


def split_jpeg(jpeg):
    """A JPEG stream as a stream of its encoding tables (quantisation and
    Huffman) and one of the rest, each with its start and end markers, as
    DefineBits pictures and their JPEGTables record hold them."""
    found, scan = jpeg_segments(jpeg)
    tables = [s for s in found if s[1] in (0xDB, 0xC4)]
    image = [s for s in found if s[1] not in (0xDB, 0xC4)]
    return (b"\xff\xd8" + b"".join(tables) + b"\xff\xd9",
            b"\xff\xd8" + b"".join(image) + scan)


def record(code, body, long_form=False):
    """A tag record: the short header for bodies of up to 62 bytes."""
    if len(body) < 63 and not long_form:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 63, len(body)) + body


def signed_width(value):
    """The width of the smallest signed bit field holding value; 0 for 0."""
    if value == 0:
        return 0
    return (value if value > 0 else ~value).bit_length() + 1


class Bits:
    """Bit fields packed most significant bit first, as SWF stores them."""

    def __init__(self):
        self.text = ""

    def u(self, value, width):
        if width:
            self.text += format(value & ((1 << width) - 1), "0%db" % width)
        return self

    def s(self, value, width):
        assert signed_width(value) <= width, (value, width)
        return self.u(value, width)

    def align(self, fill=0):
        """Pads to the next byte boundary with the bits of fill."""
        pad = -len(self.text) % 8
        return self.u(fill, pad)

    def raw(self, data):
        assert len(self.text) % 8 == 0
        self.text += "".join(format(b, "08b") for b in data)
        return self

    def bytes(self, fill=0):
        self.align(fill)
        return bytes(int(self.text[i:i + 8], 2) for i in range(0, len(self.text), 8))


def rect(left, right, top, bottom, width=None):
    width = width or max(signed_width(v) for v in (left, right, top, bottom))
    return Bits().u(width, 5).s(left, width).s(right, width).s(top, width).s(bottom, width).bytes()


def matrix(scale=None, rotate=None, translate=(0, 0), widths=(None, None, None), padding=0):
    """A MATRIX: scale and rotate are (a, b) pairs of 16.16 numbers or None,
    translate is in twips. A width of None is the smallest that holds the
    pair; padding fills the unused bits of the last byte."""
    bits = Bits()
    for pair, width in ((scale, widths[0]), (rotate, widths[1])):
        bits.u(pair is not None, 1)
        if pair is not None:
            width = width if width is not None else max(map(signed_width, pair))
            bits.u(width, 5).s(pair[0], width).s(pair[1], width)
    width = widths[2] if widths[2] is not None else max(map(signed_width, translate))
    bits.u(width, 5).s(translate[0], width).s(translate[1], width)
    return bits.bytes(padding)


# Shapes: style arrays and shape records.

def count(n, extended=False):
    return b"\xff" + struct.pack("<H", n) if n >= 255 or extended else bytes([n])


def colour(rgb, alpha=None):
    return bytes(rgb) + (bytes([alpha]) if alpha is not None else b"")


def solid(rgb, alpha=None):
    return b"\x00" + colour(rgb, alpha)


def gradient(kind, m, stops, alpha, spread=0, interpolation=0, focal=None):
    body = bytes([kind]) + m + bytes([spread << 6 | interpolation << 4 | len(stops)])
    body += b"".join(bytes([ratio]) + colour(rgb, alpha) for ratio, rgb in stops)
    return body + (struct.pack("<h", focal) if focal is not None else b"")


def bitmap(kind, character, m):
    return bytes([kind]) + struct.pack("<H", character) + m


def line(width, rgb, alpha=None):
    return struct.pack("<H", width) + colour(rgb, alpha)


def line2(width, fill=None, rgba=(0, 0, 0, 255), cap=0, join=0, miter=None, no_close=False):
    """A LINESTYLE2 with its own fill, or with a colour."""
    first = cap << 6 | join << 4 | (fill is not None) << 3
    second = no_close << 2 | cap
    body = struct.pack("<HBB", width, first, second)
    if join == 2:
        body += struct.pack("<H", miter)
    return body + (fill if fill is not None else bytes(rgba))


def styles(fills, lines, extended=False):
    return count(len(fills), extended) + b"".join(fills) + count(len(lines), extended) + b"".join(lines)


class Records:
    """Shape records, bit-packed after the widths of the style indices."""

    def __init__(self, fill_bits, line_bits):
        self.fill_bits, self.line_bits = fill_bits, line_bits
        self.bits = Bits()

    def style(self, move=None, fill0=None, fill1=None, line=None, new=None, pad=0):
        """A style-change record; new is (arrays, fill bits, line bits), the
        arrays starting at the next byte boundary, reached with pad bits."""
        b = self.bits
        b.u(0, 1).u(new is not None, 1).u(line is not None, 1)
        b.u(fill1 is not None, 1).u(fill0 is not None, 1).u(move is not None, 1)
        if move is not None:
            width = max(max(v.bit_length() for v in map(abs, move)) + 1, 1)
            b.u(width, 5).s(move[0], width).s(move[1], width)
        for index, width in ((fill0, self.fill_bits), (fill1, self.fill_bits), (line, self.line_bits)):
            if index is not None:
                b.u(index, width)
        if new is not None:
            arrays, self.fill_bits, self.line_bits = new
            b.align(pad).raw(arrays).u(self.fill_bits, 4).u(self.line_bits, 4)
        return self

    def to(self, dx, dy):
        """A straight edge, in the shortest of its three forms."""
        width = max(2, max(abs(v).bit_length() + 1 for v in (dx, dy)))
        b = self.bits.u(1, 1).u(1, 1).u(width - 2, 4)
        if dx and dy:
            b.u(1, 1).s(dx, width).s(dy, width)
        else:
            b.u(0, 1).u(dx == 0, 1).s(dx or dy, width)
        return self

    def curve(self, cx, cy, ax, ay):
        width = max(2, max(abs(v).bit_length() + 1 for v in (cx, cy, ax, ay)))
        b = self.bits.u(1, 1).u(0, 1).u(width - 2, 4)
        for v in (cx, cy, ax, ay):
            b.s(v, width)
        return self

    def box(self, w, h):
        return self.to(w, 0).to(0, h).to(-w, 0).to(0, -h)

    def end(self):
        self.bits.u(0, 6)
        return bytes([self.fill_bits << 4 | self.line_bits]) + self.bits.bytes()
