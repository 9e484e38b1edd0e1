// New pictures for picture tags: the bodies the window gives DefineBitsLossless,
// DefineBitsLossless2 and DefineBitsJPEG2, and beyond them true colour, kept
// alpha (as PNG data where a JPEG-family tag has no other place for it),
// JPEG data stored as they are, and DefineBitsJPEG3 and DefineBitsJPEG4 tags.
//
// Without options a tag that the window shows gets exactly the body the
// window gives it (WindowPictureBody of the picture's colours, alpha
// dropped), so that both programs stay interchangeable. Every body is
// written through PictureBodies.h; a movie's record changes only through
// TSWFParser::SetBody, once its new body is complete.
#pragma once

#include "movie/SWFParser.h"
#include "pictures/AlphaBitmap.h"
#include "pictures/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <optional>
#include <string>
#include <vector>

struct TReplaceOptions {
  // DefineBitsLossless and DefineBitsLossless2 take the picture as it is, in
  // format 5 (32 bits a pixel) without colour reduction; DefineBitsLossless2
  // with its alpha, premultiplied, DefineBitsLossless opaque.
  bool TrueColour = false;
  // The tags that can hold alpha keep the picture's: in a colour table of
  // DefineBitsLossless2, transparent pixels get their own entries;
  // DefineBitsJPEG3 and DefineBitsJPEG4 store it as their alpha plane, or
  // as PNG data (StoredAsPNG); DefineBitsJPEG2 as PNG data, in movies of
  // version 8 and later.
  bool KeepAlpha = false;
};

// The body the window gives a DefineBitsLossless, DefineBitsLossless2 or
// DefineBitsJPEG2 record for the bitmap. Lossless pictures are reduced to at
// most 256 colours and stored colour-mapped (format 3, the only colour-mapped
// layout other readers know, whatever the old format); JPEG2 pictures are
// encoded as JPEG data behind the bytes FF D9 FF D8. The record keeps its
// character id. Fails, in the window's words, for a body that cannot be
// read, for a bitmap of width or height 0 and for one beyond what the
// record's fields hold.
std::vector<uint8_t> WindowPictureBody(const TSWfTag& tag, const TBitmap& bitmap);

// Whether ReplacePicture takes the tag: every picture tag but DefineBits
// (whose encoding tables other pictures share). StoreJPEG takes the JPEG
// family among them.
bool IsReplaceablePicture(const TSWfTag& tag);
// Whether the tag holds alpha beside any kind of data: DefineBitsLossless2,
// DefineBitsJPEG3 and DefineBitsJPEG4. (DefineBitsJPEG2 holds it only as
// PNG or GIF data.)
bool HoldsAlpha(const TSWfTag& tag);

// Whether StoreJPEG takes the tag: DefineBitsJPEG2, DefineBitsJPEG3 and
// DefineBitsJPEG4.
bool StoresJPEGData(const TSWfTag& tag);

// Whether ReplacePicture stores the picture in the record at index as PNG
// data, straight alpha and all: only when alpha is to be kept, the picture
// has translucent pixels and the movie is of version 8 or later (players
// before it show no PNG data in these tags). DefineBitsJPEG2 has no other
// place for alpha; DefineBitsJPEG3 and DefineBitsJPEG4 take PNG data only
// where they held PNG or GIF data, whose exact colours their author chose
// over JPEG's size: otherwise they keep JPEG data and an alpha plane, which
// keep the alpha exactly too.
bool StoredAsPNG(const TSWFParser& movie, size_t index, const TAlphaBitmap& picture,
                 const TReplaceOptions& options);

// What a replacement does that its user might not expect, for each front
// end to tell in its own words.
enum class TReplacementNote {
  TrueColourNotLossless,  // true colour asked for a tag that stores JPEG data
  AlphaDroppedKeepable,   // translucent pixels made opaque; keeping alpha would keep them
  AlphaDroppedNotHeld,    // translucent pixels made opaque: the tag holds no alpha
  // translucent pixels made opaque: in a movie older than version 8 a
  // DefineBitsJPEG2 tag takes JPEG data, which have none, as its players
  // show no PNG data
  AlphaDroppedBeforeVersion8,
  // a picture without alpha took the DefineBitsJPEG3 tag's alpha plane
  AlphaPlaneKept,
  // the DefineBitsJPEG3 tag's translucent alpha plane made opaque; keeping
  // alpha would keep it
  AlphaPlaneDroppedKeepable,
};
// The notes that ReplacePicture of this picture with these options into the
// record at index earns.
std::vector<TReplacementNote> ReplacementNotes(const TSWFParser& movie, size_t index, const TAlphaBitmap& picture,
                                               const TReplaceOptions& options);
// The note on the tag's own alpha plane when a picture of width x height
// without alpha goes in (as JPEG data stored as they are, or decoded): a
// DefineBitsJPEG3 or DefineBitsJPEG4 tag whose plane fits that size keeps
// it when alpha is kept (AlphaPlaneKept); otherwise a translucent plane is lost
// (AlphaPlaneDroppedKeepable). None for other tags and sizes.
std::optional<TReplacementNote> AlphaPlaneNote(const TSWfTag& tag, int width, int height, bool keepAlpha);
// The same for the bytes of a JPEG file stored as they are.
std::optional<TReplacementNote> StoredJPEGNote(const TSWfTag& tag, std::span<const uint8_t> jpeg, bool keepAlpha);

// The new body that the picture makes for the record at index, whose
// colours may be straight or premultiplied (its Form says which). Where
// alpha is not kept, the picture's colours go in as they are. Pictures
// StoredAsPNG go in as PNG data, straight. Otherwise DefineBitsJPEG3 and
// DefineBitsJPEG4 (which keeps its deblocking value) take the picture as
// JPEG data, encoded as DefineBitsJPEG2 is, and an alpha plane, all 255
// unless alpha is kept (the picture's own, or for a picture without alpha
// the tag's plane where it fits; the colours are then premultiplied, as the
// tag requires). In a colour table with alpha, a picture of at most 256
// colour and alpha pairs keeps every pair; beyond that, pixels of alpha
// below 128 become transparent and the others opaque, in at most 255
// colours. The tag keeps its character id. Other tags, and pictures of width
// or height 0 or beyond what the tag's fields hold, raise, naming the tag.
std::vector<uint8_t> ReplacementBody(const TSWFParser& movie, size_t index, const TAlphaBitmap& picture,
                                     const TReplaceOptions& options = {});
// Gives the record at index of the movie that body.
void ReplacePicture(TSWFParser& movie, size_t index, const TAlphaBitmap& picture,
                    const TReplaceOptions& options = {});

// Stores the bytes of a JPEG file as they are as the picture of a
// DefineBitsJPEG2, DefineBitsJPEG3 or DefineBitsJPEG4 record (the last two
// with an alpha plane all 255, unless keepAlpha keeps the tag's), once they have been found to decode. Progressive and
// arithmetic-coded data are refused: many players cannot show them. name
// is the file the data were read from: the JPEG reader's errors come from
// it, and a refusal names it.
// With keepAlpha, a DefineBitsJPEG3 or DefineBitsJPEG4 tag whose alpha
// plane fits the new picture's size keeps that plane byte for byte.
void StoreJPEG(TSWFParser& movie, size_t index, std::span<const uint8_t> jpeg, const std::string& name,
               bool keepAlpha = false);
