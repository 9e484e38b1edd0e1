// Reduces one picture file to 256 colours the way a lossless bitmap tag is
// re-encoded, and writes the result: the whole process, from reading the
// file to writing the reduced picture, is what bench/compare times against
// ImageMagick and pngquant.
//
//   reduce_picture IN.bmp OUT.bmp|OUT.png
#include "pictures/BMPReader.h"
#include "pictures/ColorQuantizer.h"
#include "pictures/PictureFiles.h"
#include "base/SWFErrors.h"

#include <cstdio>

int main(int argc, char* argv[])
{
  if (argc != 3) {
    std::fprintf(stderr, "usage: reduce_picture IN.bmp OUT.bmp|OUT.png\n");
    return 2;
  }
  try {
    SaveBitmapToFile(QuantizeTo256(LoadBMPFile(argv[1])), argv[2], TCommitMode::Atomic);
  } catch (const ESWFError& error) {
    std::fprintf(stderr, "reduce_picture: %s\n", error.what());
    return 1;
  }
}
