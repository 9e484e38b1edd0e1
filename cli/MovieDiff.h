// The tag-level difference of two movies: header fields, and records
// added, removed or changed, matched by their code and bytes.
#pragma once

#include "movie/SWFParser.h"

#include <cstdint>
#include <string>
#include <vector>

// A header field, or a load warning of one movie alone (field "warning",
// its text before or after, the other empty).
struct THeaderChange {
  std::string Field;  // "version", "width", ..., "warning"
  std::string Before;
  std::string After;
};

enum class TTagChangeKind { Removed, Added, Changed };

struct TTagChange {
  TTagChangeKind Kind = TTagChangeKind::Changed;
  int32_t Before = -1;  // index in the first movie; -1 for an added record
  int32_t After = -1;   // index in the second; -1 for a removed record
};

struct TMovieDiff {
  std::vector<THeaderChange> Header;
  std::vector<TTagChange> Tags;  // in the order of the first movie, added records where they stand
  bool Same() const { return Header.empty() && Tags.empty(); }
};

// Records alike in code and bytes are the same; the longest sequence of
// those is kept in place (beyond a few thousand records apart, the two runs
// are matched by position). Between them, records of the same code in turn
// are changed, the rest removed or added. FileLength, which follows from the
// records, is not compared.
TMovieDiff DiffMovies(const TSWFParser& before, const TSWFParser& after);
