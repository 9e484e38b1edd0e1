#!/bin/sh
# Makes ffmpeg-mjpeg.swf: a real movie written by ffmpeg's swf muxer, three
# frames of a test pattern stored as DefineBitsJPEG2 tags placed with
# PlaceObject2. Needs Debian's ffmpeg.
set -eu
cd "$(dirname "$0")"
ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=5 -frames:v 3 \
  -c:v mjpeg -q:v 5 -f swf ffmpeg-mjpeg.swf
