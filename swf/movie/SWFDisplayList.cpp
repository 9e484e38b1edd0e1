#include "movie/SWFDisplayList.h"

namespace {

constexpr const char* LineEnd = "\r\n";

} // namespace

void TSWFTagPlaceObject2::FreeObjects()
{
  Matrix.reset();
  ColorTransform.reset();
}

void TSWFTagPlaceObject2::Parse()
{
  // Start from a new tag's values, so that nothing of an earlier body stays.
  FreeObjects();
  Flags = 0;
  Depth = CharacterId = Ratio = 0;
  Name.clear();

  TSWFStreamReader reader = BodyReader();
  Flags = reader.ReadByte();
  Depth = reader.ReadWord();
  if (HasFlag(FlagHasCharacter))
    CharacterId = reader.ReadWord();
  if (HasFlag(FlagHasMatrix))
    Matrix = reader.ReadMatrix();
  if (HasFlag(FlagHasColorTransform))
    ColorTransform = reader.ReadCXForm(true);
  if (HasFlag(FlagHasRatio))
    Ratio = reader.ReadWord();
  if (HasFlag(FlagHasName))
    Name = reader.ReadString();
}

std::string TSWFTagPlaceObject2::GetDescription()
{
  std::string text = std::string("PlaceObject2") + LineEnd;
  Parse();
  // Not the order of the body: clip actions, then the name, then the ratio.
  if (HasFlag(FlagHasCharacter))
    text += "HasCharacter - Character ID=" + std::to_string(CharacterId) + LineEnd;
  // The matrix and colour transform texts end with their own line ends, so
  // a blank line follows each of them.
  if (Matrix)
    text += std::string("HasMatrix - ") + LineEnd + Matrix->AsText() + LineEnd;
  if (ColorTransform)
    text += std::string("HasColorTransform - ") + LineEnd + ColorTransform->AsText() + LineEnd;
  if (HasFlag(FlagHasClipActions))
    text += std::string("HasClipActions") + LineEnd;
  if (HasFlag(FlagHasName))
    text += "HasHasName: " + Name + LineEnd;  // the doubled "Has" is kept as is on purpose
  if (HasFlag(FlagHasRatio))
    text += "HasRatio: " + std::to_string(Ratio) + LineEnd;
  if (HasFlag(FlagMove))
    text += std::string("HasMove") + LineEnd;
  return text;
}
