// What the published SWF format says about tag codes: the name it gives each
// code, and which tags define a character. The window's own names are
// GetTagName's (SWFParser); these are for output meant for machines and for
// checking a movie's structure.
#pragma once

#include <cstdint>
#include <string_view>

// The name that the published SWF format gives the code ("FileAttributes",
// "DoABC"); empty for codes it does not define.
std::string_view PublishedTagName(uint16_t tagCode);

// Whether tags of this code define a character: their body begins with the
// new character's id (shapes, bitmaps, buttons, fonts, texts, sprites,
// sounds, morph shapes, videos, binary data).
bool DefinesCharacter(uint16_t tagCode);
