// Every tag code the program knows, in one table: the window's name for it
// ("tagDefineBitsJPEG2"), the name the published SWF format gives it
// ("DefineBitsJPEG2"), and whether its tags define a character. The names of
// single codes that the code needs (TagCode::PlaceObject2) are looked up in
// the table when the program is compiled, so a number is written only here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string_view>

struct TTagCodeEntry {
  uint16_t Code;
  // "tagDefineBits"; empty for codes the window shows as "unknown tag (?)".
  std::string_view WindowName;
  // "DefineBits"; empty for codes the published format does not define.
  std::string_view PublishedName;
  // The body begins with the id of the character the tag defines (shapes,
  // bitmaps, buttons, fonts, texts, sprites, sounds, morph shapes, videos,
  // binary data).
  bool DefinesCharacter = false;
};

namespace TagCodeTable {

constexpr bool Defines = true;

// In order of code. The window names the codes of the first Flash versions
// (up to 48); FreeCharacter and NameCharacter are the window's alone.
inline constexpr TTagCodeEntry Entries[] = {
    {0, "tagEnd", "End"},
    {1, "tagShowFrame", "ShowFrame"},
    {2, "tagDefineShape", "DefineShape", Defines},
    {3, "tagFreeCharacter", ""},
    {4, "tagPlaceObject", "PlaceObject"},
    {5, "tagRemoveObject", "RemoveObject"},
    {6, "tagDefineBits", "DefineBits", Defines},
    {7, "tagDefineButton", "DefineButton", Defines},
    {8, "tagJPEGTables", "JPEGTables"},
    {9, "tagSetBackgroundColor", "SetBackgroundColor"},
    {10, "tagDefineFont", "DefineFont", Defines},
    {11, "tagDefineText", "DefineText", Defines},
    {12, "tagDoAction", "DoAction"},
    {13, "tagDefineFontInfo", "DefineFontInfo"},
    {14, "tagDefineSound", "DefineSound", Defines},
    {15, "tagStartSound", "StartSound"},
    {17, "tagDefineButtonSound", "DefineButtonSound"},
    {18, "tagSoundStreamHead", "SoundStreamHead"},
    {19, "tagSoundStreamBlock", "SoundStreamBlock"},
    {20, "tagDefineBitsLossless", "DefineBitsLossless", Defines},
    {21, "tagDefineBitsJPEG2", "DefineBitsJPEG2", Defines},
    {22, "tagDefineShape2", "DefineShape2", Defines},
    {23, "tagDefineButtonCxform", "DefineButtonCxform"},
    {24, "tagProtect", "Protect"},
    {26, "tagPlaceObject2", "PlaceObject2"},
    {28, "tagRemoveObject2", "RemoveObject2"},
    {32, "tagDefineShape3", "DefineShape3", Defines},
    {33, "tagDefineText2", "DefineText2", Defines},
    {34, "tagDefineButton2", "DefineButton2", Defines},
    {35, "tagDefineBitsJPEG3", "DefineBitsJPEG3", Defines},
    {36, "tagDefineBitsLossless2", "DefineBitsLossless2", Defines},
    {37, "tagDefineEditText", "DefineEditText", Defines},
    {39, "tagDefineSprite", "DefineSprite", Defines},
    {40, "tagNameCharacter", ""},
    {41, "", "ProductInfo"},
    {43, "tagFrameLabel", "FrameLabel"},
    {45, "tagSoundStreamHead2", "SoundStreamHead2"},
    {46, "tagDefineMorphShape", "DefineMorphShape", Defines},
    {48, "tagDefineFont2", "DefineFont2", Defines},
    {56, "", "ExportAssets"},
    {57, "", "ImportAssets"},
    {58, "", "EnableDebugger"},
    {59, "", "DoInitAction"},
    {60, "", "DefineVideoStream", Defines},
    {61, "", "VideoFrame"},
    {62, "", "DefineFontInfo2"},
    {63, "", "DebugID"},
    {64, "", "EnableDebugger2"},
    {65, "", "ScriptLimits"},
    {66, "", "SetTabIndex"},
    {69, "", "FileAttributes"},
    {70, "", "PlaceObject3"},
    {71, "", "ImportAssets2"},
    {73, "", "DefineFontAlignZones"},
    {74, "", "CSMTextSettings"},
    {75, "", "DefineFont3", Defines},
    {76, "", "SymbolClass"},
    {77, "", "Metadata"},
    {78, "", "DefineScalingGrid"},
    {82, "", "DoABC"},
    {83, "", "DefineShape4", Defines},
    {84, "", "DefineMorphShape2", Defines},
    {86, "", "DefineSceneAndFrameLabelData"},
    {87, "", "DefineBinaryData", Defines},
    {88, "", "DefineFontName"},
    {89, "", "StartSound2"},
    {90, "", "DefineBitsJPEG4", Defines},
    {91, "", "DefineFont4", Defines},
    {93, "", "EnableTelemetry"},
    {94, "", "PlaceObject4"},
};

static_assert(std::is_sorted(std::begin(Entries), std::end(Entries),
                             [](const TTagCodeEntry& a, const TTagCodeEntry& b) { return a.Code < b.Code; }));

// The code of the entry with this published or window name; a name the
// table does not hold stops the compilation.
consteval uint16_t Named(std::string_view name)
{
  for (const TTagCodeEntry& entry : Entries)
    if (entry.PublishedName == name || entry.WindowName == name)
      return entry.Code;
  throw std::logic_error("no tag code has this name");
}

} // namespace TagCodeTable

// The codes the program handles by name.
namespace TagCode {
inline constexpr uint16_t End = TagCodeTable::Named("End");
inline constexpr uint16_t FreeCharacter = TagCodeTable::Named("tagFreeCharacter");
inline constexpr uint16_t DefineBits = TagCodeTable::Named("DefineBits");
inline constexpr uint16_t JPEGTables = TagCodeTable::Named("JPEGTables");
inline constexpr uint16_t DefineBitsLossless = TagCodeTable::Named("DefineBitsLossless");
inline constexpr uint16_t DefineBitsJPEG2 = TagCodeTable::Named("DefineBitsJPEG2");
inline constexpr uint16_t PlaceObject2 = TagCodeTable::Named("PlaceObject2");
inline constexpr uint16_t DefineBitsJPEG3 = TagCodeTable::Named("DefineBitsJPEG3");
inline constexpr uint16_t DefineBitsLossless2 = TagCodeTable::Named("DefineBitsLossless2");
inline constexpr uint16_t DefineSprite = TagCodeTable::Named("DefineSprite");
inline constexpr uint16_t ImportAssets = TagCodeTable::Named("ImportAssets");
inline constexpr uint16_t ImportAssets2 = TagCodeTable::Named("ImportAssets2");
inline constexpr uint16_t DefineBitsJPEG4 = TagCodeTable::Named("DefineBitsJPEG4");
inline constexpr uint16_t DefineShape = TagCodeTable::Named("DefineShape");
inline constexpr uint16_t DefineShape2 = TagCodeTable::Named("DefineShape2");
inline constexpr uint16_t DefineShape3 = TagCodeTable::Named("DefineShape3");
inline constexpr uint16_t DefineShape4 = TagCodeTable::Named("DefineShape4");
inline constexpr uint16_t DefineMorphShape = TagCodeTable::Named("DefineMorphShape");
inline constexpr uint16_t DefineMorphShape2 = TagCodeTable::Named("DefineMorphShape2");
inline constexpr uint16_t ExportAssets = TagCodeTable::Named("ExportAssets");
inline constexpr uint16_t SymbolClass = TagCodeTable::Named("SymbolClass");
} // namespace TagCode

// The entry of the code; nullptr for a code the table does not hold.
const TTagCodeEntry* FindTagCode(uint16_t tagCode);

// The window's name of the code, "unknown tag (?)" for codes without one.
std::string_view GetTagName(uint16_t tagCode);

// The name that the published SWF format gives the code ("FileAttributes",
// "DoABC"); empty for codes it does not define.
std::string_view PublishedTagName(uint16_t tagCode);

// Whether tags of this code define a character: their body begins with the
// new character's id.
bool DefinesCharacter(uint16_t tagCode);
