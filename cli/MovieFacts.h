// What quorvin-cli tells about a movie as a whole: shared by info, scan and
// check, in words and in JSON.
#pragma once

#include "movie/SWFParser.h"
#include "text/Json.h"
#include "text/MovieRecords.h"

#include <cstdint>
#include <string>
#include <string_view>

// The exact value of an 8.8 fixed-point frame rate, without trailing zeros:
// "24", "12.5", "29.96875" (the bytes F8 1D).
std::string FrameRateText(uint16_t frameRate);

// "FWS", "CWS" or "ZWS": the signature of the file the movie came from.
std::string_view FileSignature(TSWFCompression compression);

// "file-length", "record-cut-off", "compressed-data".
std::string_view WarningKindName(TSWFWarningKind kind);

// The file a movie came from: its path and size, the compression, the
// header and the load warnings.
TJsonObject MovieFileJson(const std::string& path, uint64_t fileSize, const TSWFParser& movie);

// The size of the file, for the facts above; 0 for a file that is gone.
uint64_t FileSizeOf(const std::string& path);
