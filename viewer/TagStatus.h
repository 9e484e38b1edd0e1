// The status line's text for a tag: its code, the name the published SWF
// format gives it and where its record begins.
#pragma once

#include <QString>

#include <cstddef>

class TSWFParser;

// "Tag 5: code 21, DefineBitsJPEG2, at byte 1234 (0x4D2)"; for a compressed
// movie the byte is counted in the inflated movie, and says so.
QString TagStatusText(const TSWFParser& movie, size_t index);
