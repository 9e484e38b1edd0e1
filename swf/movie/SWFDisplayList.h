// Display-list tags: PlaceObject2, decoded into a plain value.
#pragma once

#include "base/SWFBasicTypes.h"
#include "movie/TagRecord.h"

#include <cstdint>
#include <optional>
#include <string>

// The fields of a PlaceObject2 record, which puts a character on the display
// list or changes the one at a depth. DecodePlaceObject2 makes it from the
// record; the text page shows it (text/TagDescription.h).
struct TSWFTagPlaceObject2 {
  static constexpr uint16_t Code = TagCode::PlaceObject2;

  // Bits of Flags: which optional fields the body holds.
  static constexpr uint8_t FlagMove = 0x01;
  static constexpr uint8_t FlagHasCharacter = 0x02;
  static constexpr uint8_t FlagHasMatrix = 0x04;
  static constexpr uint8_t FlagHasColorTransform = 0x08;
  static constexpr uint8_t FlagHasRatio = 0x10;
  static constexpr uint8_t FlagHasName = 0x20;
  static constexpr uint8_t FlagHasClipDepth = 0x40;
  static constexpr uint8_t FlagHasClipActions = 0x80;

  uint8_t Flags = 0;
  uint16_t Depth = 0;
  uint16_t CharacterId = 0;                   // with FlagHasCharacter
  std::optional<TSWFMatrix> Matrix;           // exactly with FlagHasMatrix
  std::optional<TSWFCXForm> ColorTransform;   // with alpha; exactly with FlagHasColorTransform
  uint16_t Ratio = 0;                         // with FlagHasRatio
  std::string Name;                           // empty without FlagHasName

  // True when Flags and mask share a set bit.
  bool HasFlag(uint8_t mask) const { return (Flags & mask) != 0; }
};

// Decodes the record's body up to the name; clip depth and clip actions are
// not read. A body that ends before its flags say it should raises
// ESWFReadError naming the record.
//
//   Flags           1
//   Depth           2
//   CharacterId     2   with FlagHasCharacter
//   Matrix          MATRIX, with FlagHasMatrix
//   ColorTransform  CXFORMWITHALPHA, with FlagHasColorTransform
//   Ratio           2   with FlagHasRatio
//   Name            a string ended by NUL, with FlagHasName
TSWFTagPlaceObject2 DecodePlaceObject2(const TSWfTag& record);
