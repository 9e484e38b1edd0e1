/*
 * Maps a tag code to one of the six shape tags, names a shape tag as the published format does,
 * and picks out the two morph shapes.
 */
#include "movie/SWFShapes.h"

#include "movie/SWFTagCodes.h"

std::optional<TShapeTag> ShapeTagOf(uint16_t tagCode)
{
  // Any code may be cast; only the six listed values return it, and every other code falls through
  // to nullopt.
  switch (static_cast<TShapeTag>(tagCode)) {
  case TShapeTag::DefineShape:
  case TShapeTag::DefineShape2:
  case TShapeTag::DefineShape3:
  case TShapeTag::DefineShape4:
  case TShapeTag::DefineMorphShape:
  case TShapeTag::DefineMorphShape2:
    return static_cast<TShapeTag>(tagCode);
  }
  return std::nullopt;
}

std::string ShapeTagName(TShapeTag tag)
{
  return std::string(PublishedTagName(static_cast<uint16_t>(tag)));
}

bool IsMorphShape(TShapeTag tag)
{
  return tag == TShapeTag::DefineMorphShape || tag == TShapeTag::DefineMorphShape2;
}
