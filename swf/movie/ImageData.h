// The picture data that the JPEG family of tags carries (DefineBits,
// DefineBitsJPEG2, DefineBitsJPEG3, DefineBitsJPEG4): JPEG in any of the
// forms movies hold it in, and, since SWF 8, PNG or GIF.
#pragma once

#include "base/SWFErrors.h"
#include "movie/JPEGBody.h"
#include "movie/SWFParser.h"
#include "pictures/AlphaBitmap.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class TImageDataFormat { JPEG, PNG, GIF };

// Kept word for word, odd spelling and all, as users have always read them:
// JPEG data without a start marker, and with nothing after it.
inline constexpr const char* NoJPEGStartMessage = "Invalid BitmapJPEGEncoding table";
inline constexpr const char* NoJPEGImageMessage = "No JPeg image available";

// PNG and GIF by their signatures; anything else is taken for JPEG.
TImageDataFormat FormatOfImageData(std::span<const uint8_t> data);

// JPEG data as the one stream a decoder reads: whatever follows their first
// FF D8, behind one start marker (WellFormedJPEGStream), as a view of the
// data where it can be. Raises "Invalid BitmapJPEGEncoding table" when the
// data hold no FF D8 and "No JPeg image available" when nothing follows it.
TJPEGStream JPEGStreamOf(std::span<const uint8_t> data);

struct TImageDataHeader {
  TImageDataFormat Format = TImageDataFormat::JPEG;
  int Width = 0;
  int Height = 0;
  bool HasAlpha = false;  // PNG with alpha or tRNS, GIF with a transparent colour
};

// The format and size of the data, read from their headers without decoding
// pixels. where names the data in messages.
TImageDataHeader ReadImageDataHeader(std::span<const uint8_t> data, const std::string& where);

// The picture: JPEG opaque, PNG and GIF with straight alpha where they have
// it. Damaged data raise.
TAlphaBitmap DecodeImageData(std::span<const uint8_t> data, const std::string& where);

// Runs step and returns what it gives. An ESWFError that does not name the
// tag comes out as one that does: its message begins with the tag's Where()
// (put in front unless it is there), and it carries the tag's index.
template <typename Step>
auto NamingTheTag(const TSWfTag& tag, Step&& step) -> decltype(step())
{
  try {
    return step();
  } catch (const ESWFError& error) {
    if (error.TagIndex() == tag.Index)
      throw;
    const std::string where = tag.Where();
    const std::string message = error.what();
    if (message.compare(0, where.size(), where) == 0)
      throw ESWFError(message, error.Kind()).AtTag(tag.Index);
    throw tag.TagError(message, error.Kind());
  }
}
