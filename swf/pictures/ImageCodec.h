// The one interface of the picture readers: bytes in; what the header says,
// without decoding a pixel; then the pixels. Each kind of picture data has
// one entry in one table (ImageCodecs), which picture files, the picture
// data inside movies and the window's picture dialog all go through.
//
// Readers take bytes, never files, and do not know what the bytes are
// called: their errors say what is wrong and, where they can, at which
// offset, and their own messages about the data say so (AboutData).
// Whoever read the bytes attaches the file's name (ESWFError::DataFrom) or
// the tag's place.
#pragma once

#include "pictures/AlphaBitmap.h"

#include <cstdint>
#include <memory>
#include <span>

enum class TImageKind { BMP, GIF, JPEG, PNG };

// What the header of picture data says.
struct TImageHeader {
  TImageKind Kind = TImageKind::JPEG;
  int Width = 0;
  int Height = 0;
  // Whether the picture comes with an alpha plane: PNG with an alpha
  // channel or tRNS, GIF whose first frame has a transparent colour, BMP
  // with an alpha mask (whose plane counts as none when it is 0 everywhere).
  bool HasAlpha = false;
};

// Data opened by their reader: far enough to know they hold a picture of
// their kind, which Decode then draws. The data must outlive the object.
class TOpenedImage {
public:
  virtual ~TOpenedImage() = default;
  // The picture, colours straight, with an alpha plane where the data have
  // one. Called once.
  virtual TAlphaBitmap Decode() = 0;
};

struct TImageCodec {
  TImageKind Kind;
  // Whether the data begin the way data of this kind always do.
  bool (*Sniff)(std::span<const uint8_t> data);
  // The header alone: cheap, bounded, no pixel decoded. Data that are not
  // of this kind raise.
  TImageHeader (*ReadHeader)(std::span<const uint8_t> data);
  // Reads as far as the kind needs before its picture counts as there: the
  // header of JPEG and PNG data, a GIF's first frame with its pixel data, a
  // whole BMP file. For picture files, this step is what loading the file
  // means: failures after it are those of a picture that loaded but cannot
  // be decoded.
  std::unique_ptr<TOpenedImage> (*Open)(std::span<const uint8_t> data);
};

// The reader of a kind.
const TImageCodec& ImageCodec(TImageKind kind);

// Open, then Decode.
TAlphaBitmap DecodeImage(TImageKind kind, std::span<const uint8_t> data);
