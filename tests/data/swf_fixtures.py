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
