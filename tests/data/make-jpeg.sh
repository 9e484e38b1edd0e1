#!/bin/sh
# Makes the JPEG files that the codec tests decode: pictures written by
# another program (ImageMagick's convert), each of four solid 16 x 16 blocks
# so that every block is one whole unit of the encoder.
#   colour.jpg       red, lime / blue, white; YCbCr, baseline
#   colour-prog.jpg  the same, progressive
#   colour-cmyk.jpg  the same, stored as CMYK (with Adobe's APP14 segment)
#   colour-arith.jpg colour.jpg with arithmetic coding (jpegtran, from
#                    Debian's libjpeg-turbo-progs)
#   gray.jpg         25 % and 75 % grey side by side; one component
set -eu
cd "$(dirname "$0")"
quads() {
  convert -size 16x16 xc:red xc:lime +append \
    \( -size 16x16 xc:blue xc:white +append \) -append "$@"
}
quads -strip -quality 95 colour.jpg
quads -strip -quality 95 -interlace JPEG colour-prog.jpg
quads -strip -quality 95 -colorspace CMYK colour-cmyk.jpg
convert -size 16x16 'xc:gray(25%)' 'xc:gray(75%)' +append \
  -strip -colorspace Gray -quality 95 gray.jpg
jpegtran -arithmetic -outfile colour-arith.jpg colour.jpg
