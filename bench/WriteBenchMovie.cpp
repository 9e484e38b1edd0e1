// Writes the large benchmark movie (1,000,006 records, 194 MB) to a
// file of one's choice, for the whole-process comparisons of bench/compare.
//
//   write_bench_movie OUT.swf
#include "BenchMovies.h"

#include "base/SWFErrors.h"

#include <cstdio>

int main(int argc, char* argv[])
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_bench_movie OUT.swf\n");
    return 2;
  }
  try {
    WriteLargeMovie(argv[1]);
  } catch (const ESWFError& error) {
    std::fprintf(stderr, "write_bench_movie: %s\n", error.what());
    return 1;
  }
}
