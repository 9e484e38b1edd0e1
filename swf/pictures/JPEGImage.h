// JPEG streams through libjpeg: decoding files and memory streams into
// bitmaps, and encoding bitmaps as baseline JPEG.
#pragma once

#include "base/SWFStreams.h"
#include "pictures/Bitmap.h"
#include "pictures/ImageCodec.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Whether the data begin with a start-of-image marker and another marker,
// as JPEG files do.
bool IsJPEGData(std::span<const uint8_t> bytes);

// For a stream held elsewhere, which must stay while the object lives: read
// without a copy of it, with the same checks and failures as TJPEGImage's.
// The header gives the size, never alpha.
TImageHeader ReadJPEGHeader(std::span<const uint8_t> stream);
std::unique_ptr<TOpenedImage> OpenJPEG(std::span<const uint8_t> stream);

class TJPEGImage {
public:
  // Keep the bytes and read the JPEG header at once: data that do not begin
  // with a valid header raise here. Decoding waits for AssignTo.
  void LoadFromFile(const std::string& fileName);
  // From the stream's position to its end.
  void LoadFromStream(TMemoryStream& stream);
  // The data themselves, taken over.
  void LoadFromBytes(std::vector<uint8_t> data);
  int Width() const;
  int Height() const;
  // How the stream is coded, as its frame header says: in successive
  // scans, and with arithmetic rather than Huffman coding.
  bool IsProgressive() const { return FProgressive; }
  bool IsArithmeticCoded() const { return FArithmeticCoded; }
  // Decodes the image at full size into the bitmap.
  void AssignTo(TBitmap& bitmap) const;

  // Takes the bitmap's picture: encodes it at once as one complete baseline
  // JPEG stream (quality 90, three components, floating-point DCT), which
  // replaces any loaded data; a bitmap of width or height 0 gives no data.
  // Encoding here rather than in SaveToStream spares a copy of the pixels.
  void Assign(const TBitmap& bitmap);
  // Writes the JPEG stream held, loaded or encoded; nothing when there is none.
  void SaveToStream(TStream& stream) const;

  // Codec failures raise ESWFError "JPEG error: " and libjpeg's words for
  // what went wrong, such as "Premature end of JPEG file"; a decoder's are
  // about the data (ESWFError::AboutData), and take the name of their file.

private:
  std::vector<uint8_t> FData;  // the stream, as loaded or encoded
  int FWidth = 0;
  int FHeight = 0;
  bool FProgressive = false;
  bool FArithmeticCoded = false;
};
