// Loads arbitrary bytes as a JPEG stream and decodes it. A picture that
// decodes must come out at the size its header gave.
#include "FuzzSupport.h"
#include "pictures/JPEGImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  TMemoryStream stream;
  stream.Write(data, size);
  stream.SetPosition(0);
  TJPEGImage jpeg;
  if (!Attempt([&] { jpeg.LoadFromStream(stream); }))
    return 0;
  TBitmap bitmap;
  if (!Attempt([&] { jpeg.AssignTo(bitmap); }))
    return 0;
  if (bitmap.Width() != jpeg.Width() || bitmap.Height() != jpeg.Height())
    Broken("a decoded JPEG picture has another size than its header");
  return 0;
}
