#!/bin/sh
# Makes haxe-pictures.swf with the Haxe compiler (Debian's haxe, 4.2.5), a
# real SWF writer, from the pictures in haxe/ that python3 with Pillow
# (Debian's python3-pil) draws first. Haxe stores the pictures of its
# @:bitmap classes (haxe/Main.hx) as it sees fit; this movie holds:
#   landscape.png (RGB)           DefineBitsLossless2, format 5 (32-bit)
#   sprite.png (RGBA)             DefineBitsJPEG2 holding the PNG file
#   photo.jpg                     DefineBitsJPEG2 holding the JPEG file
#   photo.jpg with mask.png       DefineBitsJPEG3: the JPEG file and the
#                                 mask's alpha channel as its alpha plane
set -eu
cd "$(dirname "$0")/haxe"
/usr/bin/python3 - <<'PY'
from PIL import Image, ImageDraw

# A landscape: sky, a sun, hills and a striped field, in 160 x 120 pixels.
land = Image.new("RGB", (160, 120))
for y in range(120):
    for x in range(160):
        land.putpixel((x, y), (40 + y, 90 + y, 230 - y // 2))
draw = ImageDraw.Draw(land)
draw.ellipse((112, 12, 142, 42), fill=(255, 214, 60))
draw.polygon([(0, 80), (40, 52), (90, 78), (130, 58), (160, 74), (160, 120), (0, 120)], fill=(46, 120, 60))
for i in range(8):
    draw.line([(i * 22 - 10, 120), (i * 22 + 30, 86)], fill=(200, 170, 60), width=3)
land.save("landscape.png")

sprite = Image.new("RGBA", (7, 5))
for y in range(5):
    for x in range(7):
        sprite.putpixel((x, y), (x * 40, y * 60, 200, [255, 128, 0, 64, 255, 200, 10][x]))
sprite.save("sprite.png")

Image.new("RGB", (9, 6), (30, 120, 200)).save("photo.jpg", quality=90)
mask = Image.new("RGBA", (9, 6))
for y in range(6):
    for x in range(9):
        mask.putpixel((x, y), (0, 0, 0, x * 30))
mask.save("mask.png")
PY
haxe -main Main -swf ../haxe-pictures.swf -swf-version 10 -swf-header 320:240:12:FFFFFF -D no-swf-compress
