#include "movie/SWFTagCodes.h"

#include <algorithm>
#include <iterator>

namespace {

struct TTagCode {
  uint16_t Code;
  std::string_view Name;
  bool DefinesCharacter = false;
};

constexpr bool Defines = true;

// Every code of the published format, in order of code.
constexpr TTagCode TagCodes[] = {
    {0, "End"},
    {1, "ShowFrame"},
    {2, "DefineShape", Defines},
    {4, "PlaceObject"},
    {5, "RemoveObject"},
    {6, "DefineBits", Defines},
    {7, "DefineButton", Defines},
    {8, "JPEGTables"},
    {9, "SetBackgroundColor"},
    {10, "DefineFont", Defines},
    {11, "DefineText", Defines},
    {12, "DoAction"},
    {13, "DefineFontInfo"},
    {14, "DefineSound", Defines},
    {15, "StartSound"},
    {17, "DefineButtonSound"},
    {18, "SoundStreamHead"},
    {19, "SoundStreamBlock"},
    {20, "DefineBitsLossless", Defines},
    {21, "DefineBitsJPEG2", Defines},
    {22, "DefineShape2", Defines},
    {23, "DefineButtonCxform"},
    {24, "Protect"},
    {26, "PlaceObject2"},
    {28, "RemoveObject2"},
    {32, "DefineShape3", Defines},
    {33, "DefineText2", Defines},
    {34, "DefineButton2", Defines},
    {35, "DefineBitsJPEG3", Defines},
    {36, "DefineBitsLossless2", Defines},
    {37, "DefineEditText", Defines},
    {39, "DefineSprite", Defines},
    {41, "ProductInfo"},
    {43, "FrameLabel"},
    {45, "SoundStreamHead2"},
    {46, "DefineMorphShape", Defines},
    {48, "DefineFont2", Defines},
    {56, "ExportAssets"},
    {57, "ImportAssets"},
    {58, "EnableDebugger"},
    {59, "DoInitAction"},
    {60, "DefineVideoStream", Defines},
    {61, "VideoFrame"},
    {62, "DefineFontInfo2"},
    {63, "DebugID"},
    {64, "EnableDebugger2"},
    {65, "ScriptLimits"},
    {66, "SetTabIndex"},
    {69, "FileAttributes"},
    {70, "PlaceObject3"},
    {71, "ImportAssets2"},
    {73, "DefineFontAlignZones"},
    {74, "CSMTextSettings"},
    {75, "DefineFont3", Defines},
    {76, "SymbolClass"},
    {77, "Metadata"},
    {78, "DefineScalingGrid"},
    {82, "DoABC"},
    {83, "DefineShape4", Defines},
    {84, "DefineMorphShape2", Defines},
    {86, "DefineSceneAndFrameLabelData"},
    {87, "DefineBinaryData", Defines},
    {88, "DefineFontName"},
    {89, "StartSound2"},
    {90, "DefineBitsJPEG4", Defines},
    {91, "DefineFont4", Defines},
    {93, "EnableTelemetry"},
    {94, "PlaceObject4"},
};

const TTagCode* Find(uint16_t tagCode)
{
  const auto found = std::lower_bound(std::begin(TagCodes), std::end(TagCodes), tagCode,
                                      [](const TTagCode& entry, uint16_t code) { return entry.Code < code; });
  return found != std::end(TagCodes) && found->Code == tagCode ? found : nullptr;
}

static_assert(std::is_sorted(std::begin(TagCodes), std::end(TagCodes),
                             [](const TTagCode& a, const TTagCode& b) { return a.Code < b.Code; }));

} // namespace

std::string_view PublishedTagName(uint16_t tagCode)
{
  const TTagCode* entry = Find(tagCode);
  return entry ? entry->Name : std::string_view();
}

bool DefinesCharacter(uint16_t tagCode)
{
  const TTagCode* entry = Find(tagCode);
  return entry && entry->DefinesCharacter;
}
