/*
 * Reads a PlaceObject2 body front to back in the layout's fixed order, reading each optional field
 * only when its bit in the leading flags byte is set.
 */
#include "movie/SWFDisplayList.h"

TSWFTagPlaceObject2 DecodePlaceObject2(const TSWfTag& record)
{
  TSWFStreamReader reader = record.BodyReader();
  TSWFTagPlaceObject2 placement;
  // Flags must be read first, since every later read depends on its bits; reading out of order
  // would misalign all later fields.
  placement.Flags = reader.ReadByte();
  placement.Depth = reader.ReadWord();
  if (placement.HasFlag(TSWFTagPlaceObject2::FlagHasCharacter))
    placement.CharacterId = reader.ReadWord();
  if (placement.HasFlag(TSWFTagPlaceObject2::FlagHasMatrix))
    placement.Matrix = reader.ReadMatrix();
  if (placement.HasFlag(TSWFTagPlaceObject2::FlagHasColorTransform))
    placement.ColorTransform = reader.ReadCXForm(true);
  if (placement.HasFlag(TSWFTagPlaceObject2::FlagHasRatio))
    placement.Ratio = reader.ReadWord();
  if (placement.HasFlag(TSWFTagPlaceObject2::FlagHasName))
    placement.Name = reader.ReadString();
  return placement;
}
