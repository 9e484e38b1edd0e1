// What check finds wrong with a movie: the loader's warnings and what the
// records say of each other.
#pragma once

#include "movie/SWFParser.h"

#include <cstdint>
#include <string>
#include <vector>

struct TFinding {
  // What kind of fault, for machines: "compressed-data", "file-length",
  // "record-cut-off", "after-end", "missing-end", "picture", "placeobject2",
  // "defined-twice", "undefined-character", then the picture findings
  // (movie/PictureFindings.h; all of them in docs/findings.md).
  std::string Check;
  int32_t TagIndex = -1;  // the top-level record concerned; -1 for the movie
  std::string Text;       // for people
  bool Note = false;      // mended by players without a trace: the movie is sound all the same
};

// Every fault of the movie, in the order of the list above, each kind by
// record. A sound movie has none but notes.
std::vector<TFinding> CheckMovie(const TSWFParser& movie);
