// A picture of another size put in where an old one was, kept to the area
// the old one covered on screen: every bitmap fill that draws it gets its
// matrix scaled by old size / new size on each axis (PictureScale), in every
// shape and morph shape of the movie. What cannot be adjusted this way is
// said in words: code that reaches the picture by a class or linkage name
// draws it at its pixel size, and shapes that cannot be read keep their
// matrices.
#pragma once

#include "movie/PictureScale.h"
#include "movie/PictureUses.h"
#include "movie/SWFParser.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The records of a movie as codes and bodies, for FindPictureUses.
std::vector<TRecordView> RecordViewsOf(const TSWFParser& movie);

// The uses of the picture defined by the record at pictureIndex; none when
// that record defines no picture (or a character that an earlier record
// defines already, which the shapes draw instead).
std::optional<TPictureUse> UsesOfPicture(const TPictureUses& uses, size_t pictureIndex);

// "shape 5 (2 fills), morph shape 14, shape 9; class Logo, linkage name
// tile"; "no shape" when nothing draws the picture.
std::string UsersText(const TPictureUse& use);

struct TKeptSize {
  TPictureScale Scale;
  // The shapes whose matrices were scaled, in file order.
  std::vector<TShapeUse> Changed;
  // What the scaling could not adjust, as whole sentences.
  std::vector<std::string> Warnings;
};

// What KeepPictureSize would change and warn of, without changing the
// movie: for the window's question.
TKeptSize PlanKeepPictureSize(const TSWFParser& movie, size_t pictureIndex, TPictureScale scale);

// Scales every bitmap fill of the picture defined by the record at
// pictureIndex by scale (old size / new size per axis), the translation
// kept; every other byte of the movie stays as it was. All or nothing: when
// a matrix cannot hold its scaled terms, raises (ESWFError, TooLarge,
// naming the shape) and the movie is unchanged.
TKeptSize KeepPictureSize(TSWFParser& movie, size_t pictureIndex, TPictureScale scale);
