// What scan and check tell about the picture tags of a movie, every kind
// the library draws.
#pragma once

#include "base/SWFErrors.h"
#include "movie/PictureFindings.h"
#include "movie/SWFParser.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TPictureSurvey {
  int32_t Index = 0;
  uint16_t TagCode = 0;
  uint16_t CharacterId = 0;
  std::string Kind;    // "DefineBitsJPEG3", ...
  std::string Format;  // "lossless3", "lossless4", "lossless5", "jpeg", "png", "gif"; empty if unknown
  int Width = -1;      // pixels; -1 where the header cannot be read
  int Height = -1;
  bool Alpha = false;
  bool Draws = false;
  std::optional<ESWFError> Error;  // why it does not draw
  std::vector<TPictureFinding> Findings;  // when asked for
};

// Every picture tag of the movie in file order, each drawn to see whether
// it draws, with its findings when withFindings is set.
std::vector<TPictureSurvey> SurveyPictures(const TSWFParser& movie, bool withFindings = false);

// The survey as one JSON object: tagIndex, code, name, type, characterId,
// kind, format, width, height (null where unknown), alpha, draws and, for a
// picture that does not draw, error.
std::string PictureSurveyJson(const TPictureSurvey& picture);
