// Decodes arbitrary bytes as a GIF file and draws its first frame.
#include "FuzzSupport.h"
#include "pictures/GIFImage.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Attempt([&] {
    TGIFImage image;
    image.LoadFromBytes(std::span(data, size), "fuzz.gif");
    TBitmap bitmap;
    image.AssignTo(bitmap);
  });
  return 0;
}
