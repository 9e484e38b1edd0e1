#!/bin/sh
# Makes the seed corpora in corpus/<target>/: small valid files that lead the
# fuzzers into every reader. Picture files are copied from the test data;
# movies are built by python3 below from those pictures. Needs python3.
set -eu
cd "$(dirname "$0")"
data=../tests/data
rm -rf corpus
mkdir -p corpus/bmp_fuzz corpus/gif_fuzz corpus/jpeg_fuzz corpus/png_fuzz \
  corpus/movie_load_fuzz corpus/movie_describe_fuzz corpus/movie_draw_fuzz corpus/shape_fuzz

cp $data/pictures/*.bmp corpus/bmp_fuzz/
cp $data/pictures/*.gif corpus/gif_fuzz/
cp $data/*.jpg $data/pictures/*.jpg corpus/jpeg_fuzz/
cp $data/png/*.png corpus/png_fuzz/
cp $data/ffmpeg-mjpeg-cws.swf $data/ffmpeg-mjpeg-zws.swf $data/compressed/*.swf corpus/movie_load_fuzz/

python3 - "$data" <<'PY'
import os, struct, sys, zlib

data = sys.argv[1]
sys.path.insert(0, data)
from swf_fixtures import split_jpeg

def record(code, body, long_form=False):
    if len(body) < 63 and not long_form:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 63, len(body)) + body

def bits(fields):
    """Packs (value, width) pairs most significant bit first, then pads."""
    text = "".join(format(v & ((1 << w) - 1), "0%db" % w) for v, w in fields)
    text += "0" * (-len(text) % 8)
    return bytes(int(text[i:i + 8], 2) for i in range(0, len(text), 8))

def movie(records, nbits=16, version=6):
    rect = bits([(nbits, 5), (0, nbits), (11000, nbits), (0, nbits), (8000, nbits)])
    body = rect + struct.pack("<HH", 12 << 8, 1) + b"".join(records) + record(0, b"")
    return b"FWS" + bytes([version]) + struct.pack("<I", 8 + len(body)) + body

def save(targets, name, content):
    for target in targets:
        with open(os.path.join("corpus", target, name), "wb") as f:
            f.write(content)

def read(name):
    with open(os.path.join(data, name), "rb") as f:
        return f.read()

# PlaceObject2: every optional field, and a few combinations.
matrix = bits([(1, 1), (17, 5), (0x18000, 17), (-0x8000, 17),
               (1, 1), (15, 5), (0x2000, 15), (-0x2000, 15),
               (12, 5), (200, 12), (-400, 12)])
cxform = bits([(1, 1), (1, 1), (9, 4)] + [(v, 9) for v in (256, 128, -64, 255, 10, -20, 30, 0)])
cxform_add = bits([(1, 1), (0, 1), (6, 4)] + [(v, 6) for v in (1, -2, 3, -4)])
place = [
    record(26, bytes([0x06]) + struct.pack("<HH", 1, 7) + matrix),
    record(26, bytes([0x3F]) + struct.pack("<HH", 2, 8) + matrix + cxform +
           struct.pack("<H", 300) + b"clip\0"),
    record(26, bytes([0x09]) + struct.pack("<H", 3) + cxform_add),
    record(26, bytes([0xC1]) + struct.pack("<HH", 4, 5)),
]
save(["movie_load_fuzz", "movie_describe_fuzz"], "placeobject2.swf",
     movie(place + [record(1, b"")]))

# Lossless pictures: 5 x 3 colour-mapped, with three and four bytes per
# colour-table entry; formats 4 (15-bit) and 5 (32-bit), whose zlib stream
# follows the height.
def lossless(code, fmt, entry_size):
    if fmt == 4:
        rows = b"".join(struct.pack(">5H", *[(x * 7 + y) * 997 % 32768 for x in range(5)]) + b"\0\0"
                        for y in range(3))
        return record(code, struct.pack("<HBHH", 10 + code, fmt, 5, 3) + zlib.compress(rows, 9), True)
    if fmt == 5:
        rows = bytes((x * 53 + y * 7) % 256 for y in range(3) for x in range(20))
        return record(code, struct.pack("<HBHH", 10 + code, fmt, 5, 3) + zlib.compress(rows, 9), True)
    table = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
    entries = b"".join(bytes(c) + (b"\x80" if entry_size == 4 else b"") for c in table)
    rows = b"".join(bytes([(x + y) % 4 for x in range(5)]) + b"\0\0\0" for y in range(3))
    body = struct.pack("<HBHH", 10 + code, fmt, 5, 3) + b"\x03" + zlib.compress(entries + rows, 9)
    return record(code, body, long_form=True)

save(["movie_load_fuzz", "movie_draw_fuzz"], "lossless.swf",
     movie([lossless(20, 3, 3), lossless(36, 3, 4)]))
save(["movie_draw_fuzz"], "lossless-formats.swf",
     movie([lossless(20, 4, 3), lossless(36, 4, 4), lossless(20, 5, 3), lossless(36, 5, 4)]))

# DefineBitsJPEG2 in the forms movies hold: behind FF D9 FF D8, as a plain
# stream, and as a stream of tables followed by one of image data.
def jpeg2(ident, jpeg_data):
    return record(21, struct.pack("<H", ident) + jpeg_data, long_form=True)

gray = read("gray.jpg")
colour = read("colour.jpg")
tables, image = split_jpeg(colour)
split = tables + image
save(["movie_draw_fuzz"], "jpeg2.swf",
     movie([jpeg2(1, b"\xff\xd9\xff\xd8" + gray), jpeg2(2, colour), jpeg2(3, split)]))
save(["movie_draw_fuzz"], "jpeg2-progressive.swf", movie([jpeg2(4, read("colour-prog.jpg"))]))

# The header's other forms: a seven-byte RECT, long and short records, records
# after the End record, a FileLength beyond the file.
odd = movie([record(9, b"\xff\x00\x00"), record(12, b"\x00", long_form=True), record(0, b""),
             record(43, b"a\0")], nbits=15)
save(["movie_load_fuzz"], "header-forms.swf", odd)
save(["movie_load_fuzz"], "long-filelength.swf", odd[:4] + struct.pack("<I", 5000) + odd[8:])

# Every shape of our fixture and of the real writers' movies, as shape_fuzz
# takes them: a byte choosing the tag (its place in this list), then the body.
SHAPE_CODES = [2, 22, 32, 83, 46, 84]

def shape_bodies(name):
    movie_bytes = read(name)
    if movie_bytes[:3] == b"CWS":
        movie_bytes = movie_bytes[:8] + zlib.decompress(movie_bytes[8:])
    pos = 8 + (5 + 4 * (movie_bytes[8] >> 3) + 7) // 8 + 4
    while pos + 2 <= len(movie_bytes):
        head = struct.unpack("<H", movie_bytes[pos:pos + 2])[0]
        code, length = head >> 6, head & 63
        pos += 2
        if length == 63:
            length = struct.unpack("<I", movie_bytes[pos:pos + 4])[0]
            pos += 4
        if code in SHAPE_CODES:
            yield code, movie_bytes[pos:pos + length]
        pos += length
        if code == 0:
            return

for name in ("shapes.swf", "ffmpeg-mjpeg.swf", "freehep-drawing.swf", "freehep-tags.swf"):
    for i, (code, body) in enumerate(shape_bodies(name)):
        save(["shape_fuzz"], "%s-%d.bin" % (name[:-4], i), bytes([SHAPE_CODES.index(code)]) + body)
PY

cp $data/ffmpeg-flv.swf corpus/movie_load_fuzz/
cp $data/ffmpeg-flv.swf corpus/movie_describe_fuzz/
cp $data/ffmpeg-mjpeg.swf $data/picture-kinds.swf $data/haxe-pictures.swf corpus/movie_draw_fuzz/
