// Reads arbitrary bytes as BMP data: header, then picture (PictureFuzz.h).
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  return FuzzPicture(TImageKind::BMP, data, size);
}
