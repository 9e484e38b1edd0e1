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
