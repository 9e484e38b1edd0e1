// Decodes arbitrary bytes as a PNG file, as replace reads edited sprites;
// a picture that decodes must be of the size and alpha its header said.
#include "FuzzSupport.h"
#include "pictures/PNGImage.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::span bytes(data, size);
  TPNGHeader header;
  if (!Attempt([&] { header = ReadPNGHeader(bytes, "fuzz.png"); }))
    return 0;
  TAlphaBitmap picture;
  if (!Attempt([&] { picture = DecodePNG(bytes, "fuzz.png"); }))
    return 0;
  if (picture.Width() != header.Width || picture.Height() != header.Height || picture.HasAlpha() != header.HasAlpha)
    Broken("a PNG decodes to another size or alpha than its header says");
  return 0;
}
