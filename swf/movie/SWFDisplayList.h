// Display-list tags: PlaceObject2, decoded and described for the user.
#pragma once

#include "base/SWFBasicTypes.h"
#include "movie/SWFParser.h"

#include <cstdint>
#include <optional>
#include <string>

// A PlaceObject2 record: puts a character on the display list, or changes the
// one at a depth. The tag is read-only: its fields are decoded from the body
// on demand, and saving writes the body it was loaded with.
class TSWFTagPlaceObject2 : public TSWfTag {
public:
  static constexpr uint16_t Code = 26;

  // Bits of Flags: which optional fields the body holds.
  static constexpr uint8_t FlagMove = 0x01;
  static constexpr uint8_t FlagHasCharacter = 0x02;
  static constexpr uint8_t FlagHasMatrix = 0x04;
  static constexpr uint8_t FlagHasColorTransform = 0x08;
  static constexpr uint8_t FlagHasRatio = 0x10;
  static constexpr uint8_t FlagHasName = 0x20;
  static constexpr uint8_t FlagHasClipDepth = 0x40;
  static constexpr uint8_t FlagHasClipActions = 0x80;

  TSWFTagPlaceObject2() { TagCode = Code; }

  uint8_t Flags = 0;
  uint16_t Depth = 0;
  uint16_t CharacterId = 0;                   // with FlagHasCharacter
  std::optional<TSWFMatrix> Matrix;           // exactly with FlagHasMatrix
  std::optional<TSWFCXForm> ColorTransform;   // with alpha; exactly with FlagHasColorTransform
  uint16_t Ratio = 0;                         // with FlagHasRatio
  std::string Name;                           // empty without FlagHasName

  // True when Flags and mask share a set bit.
  bool HasFlag(uint8_t mask) const { return (Flags & mask) != 0; }

  // Decodes the body into the fields, up to the name; clip depth and clip
  // actions are not read. A body that ends before its flags say it should
  // raises ESWFReadError naming this tag; what was decoded before stays.
  void Parse() override;
  // "PlaceObject2" and one line per field that is present, each ended by
  // CR LF. Parses the body first.
  std::string GetDescription() override;

  // Forgets the decoded matrix and colour transform.
  void FreeObjects();
};
