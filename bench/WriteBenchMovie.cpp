// Writes the movies of the whole-process comparisons of bench/compare:
//
//   write_bench_movie OUT.swf                 the large movie (1,000,006
//                                             records, 194 MB)
//   write_bench_movie --picture W H OUT.swf   one DefineBitsLossless tag
//                                             (format 5, grey) of W x H
//                                             pixels for replace to fill
#include "BenchMovies.h"

#include "base/SWFErrors.h"
#include "base/ZLib.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void WritePictureMovie(int width, int height, const std::string& path)
{
  constexpr uint16_t DefineBitsLossless = 20;
  constexpr uint8_t TrueColour = 5;
  const Bytes pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0x80);
  Bytes body = {1, 0, TrueColour, static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8)};
  const std::vector<uint8_t> stream = ZCompress(pixels);
  body.insert(body.end(), stream.begin(), stream.end());
  WriteMovieFile(path, Record(DefineBitsLossless, body, true) + Record(1, {}) + Record(0, {}));
}

} // namespace

int main(int argc, char* argv[])
{
  const bool picture = argc == 5 && std::strcmp(argv[1], "--picture") == 0;
  if (argc != 2 && !picture) {
    std::fprintf(stderr, "usage: write_bench_movie OUT.swf | --picture WIDTH HEIGHT OUT.swf\n");
    return 2;
  }
  try {
    if (picture)
      WritePictureMovie(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    else
      WriteLargeMovie(argv[1]);
  } catch (const ESWFError& error) {
    std::fprintf(stderr, "write_bench_movie: %s\n", error.what());
    return 1;
  }
}
