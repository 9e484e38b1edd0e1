// GIF pictures through giflib: the first frame as it appears on the logical
// screen.
#pragma once

#include "pictures/AlphaBitmap.h"
#include "pictures/Bitmap.h"
#include "pictures/ImageCodec.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class TGIFImage {
public:
  // Reads the records of a GIF file held in memory up to its first frame
  // and that frame's pixel data. Data that are not a readable GIF raise
  // ESWFError (with the offset where giflib stopped); frames after the
  // first are not read.
  void LoadFromBytes(std::span<const uint8_t> bytes);

  // The logical screen.
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  // Draws the first frame on a bitmap of the logical screen's size. The area
  // outside the frame and the frame's transparent pixels take the screen's
  // background colour (black when the screen has no colour table to give
  // it); indices beyond the frame's colour table are black; whatever lies
  // outside the screen is cut off. An image without frames gives an empty
  // bitmap. A screen beyond TBitmap::MaxPixels or beyond what the file's
  // size makes plausible (PlausiblePixels), or a frame that has no colour
  // table at all, raises.
  void AssignTo(TBitmap& bitmap) const;
  // The same with an alpha plane when the first frame has a transparent
  // colour: its pixels and the screen around the frame are then
  // transparent, everything else opaque. Colours are straight.
  void AssignTo(TAlphaBitmap& picture) const;

private:
  struct TFrame {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Interlaced = false;
    bool HasColorTable = false;
    std::array<TColor, 256> Colors{};
    int TransparentIndex = -1;
    // Width indices per line, in the order the lines are stored.
    std::vector<uint8_t> Lines;
  };

  uint64_t FFileSize = 0;
  int FWidth = 0;
  int FHeight = 0;
  TColor FBackground = 0;
  std::optional<TFrame> FFrame;

  friend class TGIFDecoder;
  friend TImageHeader ReadGIFHeader(std::span<const uint8_t> bytes);
};

// Whether the data begin with the signature GIF87a or GIF89a.
bool IsGIFData(std::span<const uint8_t> bytes);

// Reads the logical screen and the records up to the first frame's
// descriptor, without decoding any pixel: the screen's size (0 x 0 for an
// image without frames) and whether the first frame has a transparent
// colour. Data that are no GIF raise.
TImageHeader ReadGIFHeader(std::span<const uint8_t> bytes);

// The data loaded into a TGIFImage, drawn with alpha by Decode.
std::unique_ptr<TOpenedImage> OpenGIF(std::span<const uint8_t> bytes);
