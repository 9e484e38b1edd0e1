// One JSON record per picture tag of a movie, for quorvin-cli pictures and
// the Python module's archive job alike: what the picture is, fingerprints
// of its stored data and of its pixels, where it is used and what is wrong
// with it.
#pragma once

#include "movie/SWFParser.h"
#include "pictures/AlphaBitmap.h"

#include <string>
#include <vector>

// SHA-256 of the picture's pixels as straight-alpha RGBA, 8 bits a channel,
// rows top to bottom, no padding; opaque pictures have alpha 255.
// Premultiplied colours are straightened as Unpremultiply does:
// min(255, (c * 255 + a / 2) / a) in integers, 0 where a is 0.
std::string PixelsSha256(const TAlphaBitmap& picture);

// SHA-256 of the picture's stored data: the JPEG, PNG or GIF data (for
// DefineBits the body of the JPEGTables record before it, then its own
// image data; for DefineBitsJPEG3 and 4 without the alpha plane), or what
// the zlib data of a lossless tag inflate to (colour table and rows with
// their padding, all of it). Raises when the data cannot be read.
std::string DataSha256(const TSWfTag& tag, const TSWFParser& movie);

// The records of every picture tag of the movie found at path, one per
// line's worth, in file order.
std::vector<std::string> PictureRecords(const std::string& path, const TSWFParser& movie);

// The records one a line, without a newline after the last; empty for a
// movie without pictures.
std::string PictureLines(const std::string& path, const TSWFParser& movie);

// The lines of the movie file at path: its picture records, one a line,
// or the one record of its error when it cannot be read (failed is set).
std::string PictureLinesOfFile(const std::string& path, bool& failed);
