// The picture data that the JPEG family of tags carries (DefineBits,
// DefineBitsJPEG2, DefineBitsJPEG3, DefineBitsJPEG4): JPEG in any of the
// forms movies hold it in, and, since SWF 8, PNG or GIF. The readers are
// those of picture files (ImageCodec); what movies add is how the kind is
// told and how JPEG data are mended.
#pragma once

#include "base/SWFErrors.h"
#include "pictures/JPEGStream.h"
#include "movie/SWFParser.h"
#include "pictures/AlphaBitmap.h"
#include "pictures/ImageCodec.h"

#include <cstdint>
#include <span>

// Kept word for word, odd spelling and all, as users have always read them:
// JPEG data without a start marker, and with nothing after it.
inline constexpr const char* NoJPEGStartMessage = "Invalid BitmapJPEGEncoding table";
inline constexpr const char* NoJPEGImageMessage = "No JPeg image available";

// The first version of movies whose players show PNG and GIF data.
inline constexpr uint8_t FirstVersionWithPNGData = 8;

// PNG and GIF by their signatures; anything else is taken for JPEG.
TImageKind KindOfImageData(std::span<const uint8_t> data);

// JPEG data as the one stream a decoder reads: whatever follows their first
// FF D8, behind one start marker (WellFormedJPEGStream), as a view of the
// data where it can be. Raises "Invalid BitmapJPEGEncoding table" when the
// data hold no FF D8 and "No JPeg image available" when nothing follows it.
TJPEGStream JPEGStreamOf(std::span<const uint8_t> data);

// The kind and size of the data, read from their headers without decoding
// pixels. HasAlpha: PNG with alpha or tRNS, GIF with a transparent colour.
TImageHeader ReadImageDataHeader(std::span<const uint8_t> data);
// The same with the failure as a value. Data without a JPEG image, the most
// common damage, cost no raised error.
TOrError<TImageHeader> TryReadImageDataHeader(std::span<const uint8_t> data);

// The picture: JPEG opaque, PNG and GIF with straight alpha where they have
// it. Damaged data raise.
TAlphaBitmap DecodeImageData(std::span<const uint8_t> data);

// Runs step and returns what it gives. An ESWFError it raises goes on, as
// itself, about the tag (its text led by the tag's Where(), and carrying
// the tag's index), unless it is about a tag already.
template <typename Step>
auto NamingTheTag(const TSWfTag& tag, Step&& step) -> decltype(step())
{
  try {
    return step();
  } catch (ESWFError& error) {
    error.AtTag(tag.Index, tag.Where());
    throw;
  }
}
