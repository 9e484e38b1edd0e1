// Where each picture of a movie is used: the shapes and morph shapes whose
// fills draw it, and the names through which code can reach it (SymbolClass
// for ActionScript 3 classes, ExportAssets for the linkage names of
// ActionScript 1 and 2). Works over the records as codes and bodies, so
// that any model of a movie can hand them over.
#pragma once

#include "base/SWFErrors.h"
#include "movie/SWFShapes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One record of a movie: its code and its body.
struct TRecordView {
  uint16_t Code = 0;
  std::span<const uint8_t> Body;
};

struct TShapeUse {
  size_t RecordIndex = 0;
  TShapeTag Tag = TShapeTag::DefineShape;
  uint16_t ShapeId = 0;
  // Fill styles that draw the picture, fills of line styles included.
  int Fills = 0;
};

enum class TNameSource {
  SymbolClass,   // code 76: the class of an ActionScript 3 program
  ExportAssets,  // code 56: a linkage name for ActionScript 1 and 2
};

struct TPictureName {
  size_t RecordIndex = 0;
  TNameSource Source = TNameSource::SymbolClass;
  std::string Name;
};

struct TPictureUse {
  uint16_t CharacterId = 0;
  size_t RecordIndex = 0;  // of the tag that defines the picture
  std::vector<TShapeUse> Shapes;
  std::vector<TPictureName> Names;
};

// A record that could not be read, so that uses may be missing.
struct TUnreadRecord {
  size_t RecordIndex = 0;
  TSWFErrorKind Kind = TSWFErrorKind::Damaged;
  std::string Message;
};

struct TPictureUses {
  // One per picture tag, in file order; a character defined twice counts
  // once, by its first definition, as players take it.
  std::vector<TPictureUse> Pictures;
  // Shapes, SymbolClass and ExportAssets records that could not be read.
  std::vector<TUnreadRecord> Unread;
};

// The uses of every picture among the records, which are numbered from 0 in
// messages ("tag 5 (DefineShape3): ...") as in the movie. Uses in shapes
// and names follow the order of the records. Records that cannot be read
// are listed, never raised.
TPictureUses FindPictureUses(std::span<const TRecordView> records);
