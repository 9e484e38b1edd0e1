// What is wrong with a picture tag the way a player would meet it: each
// finding has a stable name (the table in docs/findings.md) and is either a
// note, which a player mends without a trace, or a fault.
#pragma once

#include "movie/SWFParser.h"
#include "pictures/AlphaBitmap.h"

#include <string>
#include <vector>

enum class TFindingLevel { Note, Fault };

struct TPictureFinding {
  std::string Name;  // "jpeg-erroneous-header", ...
  TFindingLevel Level = TFindingLevel::Fault;
  std::string Text;  // for people, led by the tag's place
};

// The findings of a picture tag in a fixed order. drawn is the picture as
// DrawPicture gives it, or nullptr when it does not draw (that failure
// itself is the caller's to tell).
std::vector<TPictureFinding> FindPictureFaults(const TSWfTag& tag, const TSWFParser& movie,
                                               const TAlphaBitmap* drawn);

std::string_view FindingLevelName(TFindingLevel level);  // "note", "fault"
