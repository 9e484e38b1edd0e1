// Decodes arbitrary bytes as a BMP file.
#include "FuzzSupport.h"
#include "pictures/BMPReader.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Attempt([&] { ReadBMP(std::span(data, size), "fuzz.bmp"); });
  return 0;
}
