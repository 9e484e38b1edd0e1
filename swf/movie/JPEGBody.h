// The JPEG data of a DefineBitsJPEG2 body as the one stream a decoder reads.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Movies store the JPEG data of a picture in several forms: a plain stream;
// a stream behind the bytes FF D9 FF D8 (an old writer's mistake that players
// accept); a stream behind FF D8 FF D9 (ffmpeg); encoding tables and image
// data as two streams, one after the other. Given the bytes after the first
// FF D8 of the data, this gives one start marker followed by those bytes, with
// every start and end marker removed that stands before the frame header.
std::vector<uint8_t> WellFormedJPEGStream(std::span<const uint8_t> afterFirstStart);
