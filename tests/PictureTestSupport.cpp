/*
 * Implements the picture test helpers: ReadPPM loads P6 reference pictures, Difference reports the
 * first pixel at which two bitmaps differ, and TAddressSpaceLimit lowers the process's soft
 * address-space limit for its lifetime and puts the saved one back on destruction. Available tells
 * a test whether such a limit can be used.
 */
#include "PictureTestSupport.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

TBitmap ReadPPM(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  // Consumes the single whitespace byte after maxval, so the pixel rows start at the first binary
  // byte.
  in.get();
  if (!in || magic != "P6" || maxValue != 255)
    throw std::runtime_error("not a P6 file with maxval 255: " + path.string());
  TBitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    in.read(reinterpret_cast<char*>(bitmap.ScanLine(y)), static_cast<std::streamsize>(bitmap.RowBytes()));
  if (!in)
    throw std::runtime_error("short PPM file: " + path.string());
  return bitmap;
}

std::string Difference(const TBitmap& expected, const TBitmap& actual)
{
  std::ostringstream out;
  if (expected.Width() != actual.Width() || expected.Height() != actual.Height()) {
    out << "size " << actual.Width() << " x " << actual.Height() << ", expected " << expected.Width()
        << " x " << expected.Height();
    return out.str();
  }
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x)
      if (expected.GetPixel(x, y) != actual.GetPixel(x, y)) {
        out << std::hex << "pixel (" << std::dec << x << ", " << y << ") is 0x" << std::hex
            << actual.GetPixel(x, y) << ", expected 0x" << expected.GetPixel(x, y);
        return out.str();
      }
  return {};
}

namespace {

size_t AddressSpaceInUse()
{
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  // The first statm field is the total program size in pages; if the file cannot be read, pages
  // stays 0.
  statm >> pages;
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

TAddressSpaceLimit::TAddressSpaceLimit(size_t extraBytes)
{
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  FOldLimit = limit.rlim_cur;
  // Only the soft limit moves, to current use plus extraBytes; the hard limit keeps the value just
  // read.
  limit.rlim_cur = AddressSpaceInUse() + extraBytes;
  setrlimit(RLIMIT_AS, &limit);
}

TAddressSpaceLimit::~TAddressSpaceLimit()
{
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  // Restores the soft limit saved by the constructor.
  limit.rlim_cur = FOldLimit;
  setrlimit(RLIMIT_AS, &limit);
}

bool TAddressSpaceLimit::Available()
{
#if defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return false;
#endif
#endif
  return true;
}
