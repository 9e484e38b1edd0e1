// PNG pictures held in memory, through libpng.
#pragma once

#include "pictures/AlphaBitmap.h"
#include "pictures/ImageCodec.h"

#include <cstdint>
#include <memory>
#include <span>

// The eight bytes that every PNG file begins with.
inline constexpr uint8_t PNGSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Whether the data begin with the PNG signature.
bool IsPNGData(std::span<const uint8_t> bytes);

// Reads the signature and the chunks before the pixel data, no more. Data
// that are no PNG, and sizes beyond TBitmap::MaxPixels or beyond what the
// data's size makes plausible (PlausiblePixels), raise ESWFError. HasAlpha:
// an alpha channel, or a tRNS chunk that makes some colours transparent.
TImageHeader ReadPNGHeader(std::span<const uint8_t> bytes);

// The header read as ReadPNGHeader reads it, kept for the decoding that
// follows.
std::unique_ptr<TOpenedImage> OpenPNG(std::span<const uint8_t> bytes);

// Decodes the picture, every colour type, bit depth and interlacing: 8 bits
// per channel (16-bit samples keep their high byte), colours straight, an
// alpha plane when the header says HasAlpha. Gamma and colour profiles are
// not applied. Damaged data raise ESWFError.
TAlphaBitmap DecodePNG(std::span<const uint8_t> bytes);
