// What scan and check tell about the picture tags of a movie: one small
// function over the bitmap tags, until the library says all of it itself.
#pragma once

#include "movie/SWFParser.h"

#include <cstdint>
#include <string>
#include <vector>

struct TPictureFacts {
  int32_t Index = 0;
  uint16_t TagCode = 0;
  uint16_t CharacterId = 0;
  std::string Kind;    // "lossless" or "jpeg"
  std::string Format;  // "colormapped", "rgb15", "rgb24", "argb32"; "jpeg", "png", "gif"
  int Width = -1;      // pixels; -1 where the tag does not say
  int Height = -1;
  bool Draws = false;
  std::string Error;   // why it does not draw
};

// Every picture tag of the movie in file order, each drawn to see whether
// it draws.
std::vector<TPictureFacts> SurveyPictures(const TSWFParser& movie);

// The facts as one JSON object: index, code, name, type, characterId,
// kind, format, width, height (null where unknown), draws and, for a
// picture that does not draw, error.
std::string PictureJson(const TPictureFacts& facts);
