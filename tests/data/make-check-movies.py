#!/usr/bin/env python3
"""Makes the movies of the check tests, in check/.

sound.swf: a movie with nothing wrong. Character 1 is a shape, 2 a
DefineBitsLossless picture, 3 a DefineBitsJPEG2 picture (colour.jpg as it
is), 4 a sprite that places the shape; PlaceObject2 records place the shape
and the sprite; ShowFrame and End close it. sound-cws.swf and sound-zws.swf
hold it compressed.

Every other movie is sound.swf with exactly one fault, the one its name says:
file-length.swf     FileLength 10 bytes beyond the file
compressed-data.swf sound.swf as CWS whose zlib data lack their last 4
                    bytes (the checksum): all of the movie inflates
cut-off.swf         after End, a record whose body the file cuts off
after-end.swf       a ShowFrame record after End
missing-end.swf     no End record
picture.swf         the lossless picture's zlib data damaged
placeobject2.swf    a PlaceObject2 whose name runs to the end of its body
defined-twice.swf   a second shape with character id 1
undefined-character.swf          a PlaceObject2 that places character 9
sprite-undefined-character.swf   the sprite places character 9
jpeg-erroneous-header.swf   the JPEG data behind FF D9 FF D8, as old writers
                            wrote them
jpeg-ffmpeg.swf             the JPEG data behind FF D8 FF D9, as ffmpeg
                            writes them
"""
import lzma
import os
import struct
import zlib

os.chdir(os.path.dirname(os.path.abspath(__file__)))

with open("colour.jpg", "rb") as f:
    JPEG = f.read()


def record(code, body):
    if len(body) < 63:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 63, len(body)) + body


def movie(records, length_change=0):
    # 550 x 400 pixels in a RECT of 16-bit fields, 12 frames a second, 1 frame.
    frame = bytes.fromhex("80 00 01 57 C0 00 00 FA 00") + bytes.fromhex("00 0C 01 00")
    rest = frame + records
    return b"FWS" + bytes([8]) + struct.pack("<I", 8 + len(rest) + length_change) + rest


def shape(character):
    # An empty frame, no fill or line styles, no shape records.
    return record(2, struct.pack("<H", character) + bytes(5))


def lossless(character, damaged=False):
    pixels = bytes([0xFF, 0, 0, 0, 0, 0xFF]) + bytes([0, 1, 0, 0, 1, 0, 0, 0])
    data = zlib.compress(pixels)
    if damaged:
        data = data[:2] + bytes(len(data) - 2)
    return record(20, struct.pack("<HBHHB", character, 3, 2, 2, 1) + data)


def jpeg2(character, before=b""):
    return record(21, struct.pack("<H", character) + before + JPEG)


def place(depth, character):
    return record(26, struct.pack("<BHH", 0x02, depth, character))


def sprite(character, placed):
    inner = place(1, placed) + record(1, b"") + record(0, b"")
    return record(39, struct.pack("<HH", character, 1) + inner)


def sound_records(**change):
    parts = {
        "background": record(9, b"\xff\xff\xff"),
        "shape": shape(1),
        "lossless": lossless(2),
        "jpeg": jpeg2(3),
        "sprite": sprite(4, 1),
        "place": place(1, 1) + place(2, 4),
        "end": record(1, b"") + record(0, b""),
    }
    parts.update(change)
    return b"".join(parts.values())


def cws(data):
    return b"CWS" + data[3:8] + zlib.compress(data[8:], 9)


def zws(data):
    alone = lzma.compress(data[8:], format=lzma.FORMAT_ALONE)
    properties, packed = alone[:5], alone[13:]
    return b"ZWS" + data[3:8] + struct.pack("<I", len(packed)) + properties + packed


def write(name, data):
    with open(os.path.join("check", name), "wb") as f:
        f.write(data)


os.makedirs("check", exist_ok=True)
SOUND = movie(sound_records())
write("sound.swf", SOUND)
write("sound-cws.swf", cws(SOUND))
write("sound-zws.swf", zws(SOUND))
write("file-length.swf", movie(sound_records(), 10))
write("compressed-data.swf", cws(SOUND)[:-4])
write("cut-off.swf", movie(sound_records() + struct.pack("<H", 9 << 6 | 20) + b"\xff" * 5))
write("after-end.swf", movie(sound_records(end=record(1, b"") + record(0, b"") + record(1, b""))))
write("missing-end.swf", movie(sound_records(end=record(1, b""))))
write("picture.swf", movie(sound_records(lossless=lossless(2, damaged=True))))
write("placeobject2.swf", movie(sound_records(
    place=place(1, 1) + place(2, 4) + record(26, struct.pack("<BH", 0x21, 3) + b"ab"))))
write("defined-twice.swf", movie(sound_records(shape=shape(1) + shape(1))))
write("undefined-character.swf", movie(sound_records(place=place(1, 1) + place(2, 4) + place(3, 9))))
write("sprite-undefined-character.swf", movie(sound_records(sprite=sprite(4, 9))))
write("jpeg-erroneous-header.swf", movie(sound_records(jpeg=jpeg2(3, b"\xff\xd9\xff\xd8"))))
write("jpeg-ffmpeg.swf", movie(sound_records(jpeg=jpeg2(3, b"\xff\xd8\xff\xd9"))))
