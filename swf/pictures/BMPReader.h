// Windows bitmap (BMP) files, read the way Windows opens them: OS/2 core,
// OS/2 2.x and Windows info headers up to version 5; 1, 4, 8, 16, 24 and 32
// bits per pixel; RLE4 and RLE8; colour masks; bottom-up and top-down rows.
#pragma once

#include "pictures/Bitmap.h"

#include <cstdint>
#include <span>
#include <string>

// Decodes a whole BMP file held in memory. name stands for the file in error
// messages. A damaged, truncated or unsupported file raises ESWFError saying
// what is wrong and where; nothing outside the block is ever read.
//
// Pixels that RLE data skip (end of line, delta, end of bitmap) keep the
// colour of palette entry 0, as in the zero-filled 8-bit picture that
// Windows decompresses into. Palette indices beyond a short palette are black.
TBitmap ReadBMP(std::span<const uint8_t> file, const std::string& name);

// Reads the file and decodes it; a missing file raises "Cannot open file %s".
TBitmap LoadBMPFile(const std::string& fileName);
