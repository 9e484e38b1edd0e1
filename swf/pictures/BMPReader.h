// Windows bitmap (BMP) files, read the way Windows opens them: OS/2 core,
// OS/2 2.x and Windows info headers up to version 5; 1, 4, 8, 16, 24 and 32
// bits per pixel; RLE4 and RLE8; colour masks; bottom-up and top-down rows.
#pragma once

#include "pictures/AlphaBitmap.h"
#include "pictures/Bitmap.h"
#include "pictures/ImageCodec.h"

#include <cstdint>
#include <span>
#include <string>

// Whether the data begin with "BM", as every Windows bitmap file does.
bool IsBMPData(std::span<const uint8_t> bytes);

// The file and info headers, the colour masks included: size, format and
// whether an alpha mask is there, checked as decoding checks them.
TImageHeader ReadBMPHeader(std::span<const uint8_t> file);

// Decodes a whole BMP file held in memory. A damaged, truncated or
// unsupported file raises ESWFError saying what is wrong and where (the
// part of the file, for data that end early); nothing outside the block is
// ever read.
//
// Pixels that RLE data skip (end of line, delta, end of bitmap) keep the
// colour of palette entry 0, as in the zero-filled 8-bit picture that
// Windows decompresses into. Palette indices beyond a short palette are black.
TBitmap ReadBMP(std::span<const uint8_t> file);

// The same with the alpha channel of 16- and 32-bit pixels whose colour
// masks include an alpha mask (version 4 and 5 headers, or an info header
// followed by four masks); colours are straight, exactly those ReadBMP
// gives. Alpha that is 0 in every pixel is taken for none: writers that do
// not mean their alpha leave it so.
TAlphaBitmap ReadBMPWithAlpha(std::span<const uint8_t> file);

// Reads the file and decodes it; a missing file raises "Cannot open file
// %s", and the decoder's messages take the file's name in front
// (ESWFError::DataFrom).
TBitmap LoadBMPFile(const std::string& fileName);
