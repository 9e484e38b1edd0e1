#include "movie/SWFShapes.h"

std::optional<TShapeTag> ShapeTagOf(uint16_t tagCode)
{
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

std::string_view ShapeTagName(TShapeTag tag)
{
  switch (tag) {
  case TShapeTag::DefineShape: return "DefineShape";
  case TShapeTag::DefineShape2: return "DefineShape2";
  case TShapeTag::DefineShape3: return "DefineShape3";
  case TShapeTag::DefineShape4: return "DefineShape4";
  case TShapeTag::DefineMorphShape: return "DefineMorphShape";
  case TShapeTag::DefineMorphShape2: return "DefineMorphShape2";
  }
  return {};
}

bool IsMorphShape(TShapeTag tag)
{
  return tag == TShapeTag::DefineMorphShape || tag == TShapeTag::DefineMorphShape2;
}
