// New pictures for picture tags beyond what the window does: true colour,
// kept alpha, JPEG data stored as they are, and DefineBitsJPEG3 tags.
//
// Without options a tag that the window shows gets exactly the body the
// window gives it (its class's ReplaceFromBitmap with the picture's colours,
// alpha dropped), so that both programs stay interchangeable.
#pragma once

#include "movie/SWFParser.h"
#include "pictures/AlphaBitmap.h"

#include <cstdint>
#include <span>
#include <string>

struct TReplaceOptions {
  // DefineBitsLossless and DefineBitsLossless2 take the picture as it is, in
  // format 5 (32 bits a pixel) without colour reduction; DefineBitsLossless2
  // with its alpha, premultiplied, DefineBitsLossless opaque.
  bool TrueColour = false;
  // DefineBitsLossless2 and DefineBitsJPEG3 keep the picture's alpha: in a
  // colour table, transparent pixels get their own entries; DefineBitsJPEG3
  // stores it as its alpha plane.
  bool KeepAlpha = false;
};

// Whether ReplacePicture takes the tag: DefineBitsLossless,
// DefineBitsLossless2, DefineBitsJPEG2 and DefineBitsJPEG3. StoreJPEG takes
// the last two.
bool IsReplaceablePicture(const TSWfTag& tag);
// Whether the tag can hold alpha: DefineBitsLossless2 and DefineBitsJPEG3.
bool HoldsAlpha(const TSWfTag& tag);

// Gives the tag a new body made from the picture, whose colours may be
// straight or premultiplied (its Form says which). Where alpha is not kept,
// the picture's colours go in as they are. DefineBitsJPEG3 takes the
// picture as JPEG data, encoded as DefineBitsJPEG2 is, and an alpha plane,
// all 255 unless alpha is kept (the colours are then premultiplied, as the
// tag requires). In a colour table with alpha, a picture of at most 256
// colour and alpha pairs keeps every pair; beyond that, pixels of alpha
// below 128 become transparent and the others opaque, in at most 255
// colours. The tag keeps its character id; its body changes only once the
// new one is complete. Other tags, and pictures of width or height 0 or
// beyond what the tag's fields hold, raise.
void ReplacePicture(TSWfTag& tag, const TAlphaBitmap& picture, const TReplaceOptions& options = {});

// Stores the bytes of a JPEG file as they are as the picture of a
// DefineBitsJPEG2 or DefineBitsJPEG3 tag (the latter with an alpha plane
// all 255), once they have been found to decode. Progressive and
// arithmetic-coded data are refused: many players cannot show them. name
// is the file the data were read from: the JPEG reader's errors come from
// it, and a refusal names it.
void StoreJPEG(TSWfTag& tag, std::span<const uint8_t> jpeg, const std::string& name);
