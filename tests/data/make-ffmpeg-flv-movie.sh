#!/bin/sh
# Makes ffmpeg-flv.swf: a real movie written by ffmpeg's swf muxer, three
# frames of a test pattern as an embedded video stream (DefineVideoStream and
# VideoFrame tags). The stream is placed once with a PlaceObject2 that has a
# character, a matrix, a ratio and a name, and then moved on every frame with
# a PlaceObject2 that has only a ratio. Needs Debian's ffmpeg.
set -eu
cd "$(dirname "$0")"
ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=5 -frames:v 3 \
  -c:v flv -q:v 5 -f swf ffmpeg-flv.swf
