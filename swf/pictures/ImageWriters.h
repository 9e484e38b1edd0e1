// Picture files written from bitmaps: 24-bit Windows bitmaps (BMP) and PNG.
#pragma once

#include "pictures/Bitmap.h"
#include "base/SWFStreams.h"

#include <optional>
#include <string>

enum class TPictureFileFormat { BMP, PNG };

// The format a file name asks for by its extension, whatever its case:
// ".bmp" or ".png"; none for any other name.
std::optional<TPictureFileFormat> PictureFileFormatOf(const std::string& fileName);

// A bottom-up 24-bit BMP with a Windows info header, as every reader takes it.
void WriteBMP(const TBitmap& bitmap, TStream& out);

// An 8-bit RGB PNG, not interlaced. Each row gets the filter that suits it
// best; zlib runs at a moderate level, since a picture export is mostly
// spent compressing.
void WritePNG(const TBitmap& bitmap, TStream& out);

// Writes the bitmap in the format its extension asks for. The file is
// replaced only once it is complete. Pictures of width or height 0, which
// neither format can hold, and other extensions raise.
void SaveBitmapToFile(const TBitmap& bitmap, const std::string& fileName,
                      TCommitMode mode = TCommitMode::Durable);
