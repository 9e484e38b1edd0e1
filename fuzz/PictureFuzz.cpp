// Feeds arbitrary bytes to the picture-file readers: the first byte picks the
// reader, the rest is the file. Every outcome but a picture or ESWFError is a
// fault, and so is any memory error the sanitizers see.
#include "BMPReader.h"
#include "GIFImage.h"
#include "SWFErrors.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  const std::span<const uint8_t> file(data + 1, size - 1);
  try {
    if (data[0] & 1) {
      TGIFImage image;
      image.LoadFromBytes(file, "fuzz.gif");
      TBitmap bitmap;
      image.AssignTo(bitmap);
    } else {
      ReadBMP(file, "fuzz.bmp");
    }
  } catch (const ESWFError&) {
  }
  return 0;
}
