// JPEG data in the forms writers leave them in, as the one stream a decoder
// reads: the mend that JPEG data stored in movies need, and picture files
// written from such data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Offset just past the first place where first and second stand side by side
// in block, or -1 when they never do: how JPEG data are searched for their
// first start marker, FF D8.
ptrdiff_t FindBytePair(std::span<const uint8_t> block, uint8_t first, uint8_t second);

// The stream for the decoder: a view of the data where they hold it as it
// is, a rewritten copy where they do not.
struct TJPEGStream {
  std::span<const uint8_t> View;
  std::vector<uint8_t> Rewritten;

  std::span<const uint8_t> Bytes() const { return Rewritten.empty() ? View : std::span<const uint8_t>(Rewritten); }
};

// JPEG data come in several forms in movies, and in files written from
// their data: a plain stream; a stream behind the bytes FF D9 FF D8 (an old
// writer's mistake that players accept); a stream behind FF D8 FF D9
// (ffmpeg); encoding tables and image data as two streams, one after the
// other. Given the data from their first
// FF D8 on, this gives one start marker followed by the bytes after it, with
// every start and end marker removed that stands before the frame header.
// When all that is removed stands in front, behind a start marker, the
// stream is already there and is not copied: the common forms, all but the
// two streams, come out as views, which live as long as the data.
TJPEGStream WellFormedJPEGStream(std::span<const uint8_t> fromFirstStart);

// The bytes of a JPEG file, read as the same bytes in a movie are: a file
// that begins with FF D8, or with FF D9 FF D8 as the data of many movies
// do (and files exported from them may), gives WellFormedJPEGStream of the
// data from that FF D8. Any other file is given as it is, for the decoder
// to say what it is not.
TJPEGStream JPEGFileStream(std::span<const uint8_t> file);
