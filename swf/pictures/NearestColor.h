// The nearest palette entry to a colour, by squared distance in red, green
// and blue: the measure that the error of a reduced picture is taken in.
#pragma once

#include "pictures/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Colour space is cut into cubes. The first time a colour falls into a cube,
// the cube gets the list of the entries that can be nearest to some colour in
// it: an entry farther from the cube than some other entry is from the
// cube's farthest corner never is. A search measures only that list, which
// in a photo's palette holds two or three entries, and the answer is exact.
// Lists of small cubes (4 values a side) are drawn from those of the large
// cube (16 a side) around them, so that making one costs a few dozen steps
// instead of two passes over the palette.
class TNearestColor {
public:
  // At least one entry, at most 256.
  explicit TNearestColor(const std::vector<TColor>& palette);

  // The index of the nearest entry to the colour (each channel 0 to 255);
  // the lowest index among entries equally near.
  uint8_t Find(int red, int green, int blue)
  {
    const size_t cell = Cell(red, green, blue, SmallShift);
    uint32_t start = FSmall[cell];
    if (start == NotBuilt)
      start = FSmall[cell] = BuildSmall(red, green, blue);
    const uint8_t* list = FLists.data() + start;
    // Distance and index in one key: the least key is the nearest entry, and
    // of two as near, the one with the lower index.
    int best = INT32_MAX;
    for (int i = 1, last = list[0] + 1; i <= last; ++i) {
      const int entry = list[i];
      const int dr = red - FRed[entry], dg = green - FGreen[entry], db = blue - FBlue[entry];
      best = std::min(best, (dr * dr + dg * dg + db * db) << 8 | entry);
    }
    return static_cast<uint8_t>(best & 0xFF);
  }

private:
  static constexpr uint32_t NotBuilt = UINT32_MAX;
  static constexpr int LargeShift = 4;
  static constexpr int SmallShift = 3;

  static size_t Cell(int red, int green, int blue, int shift)
  {
    const int bits = 8 - shift;
    return static_cast<size_t>((red >> shift) << (2 * bits) | (green >> shift) << bits | (blue >> shift));
  }
  uint32_t BuildSmall(int red, int green, int blue);
  uint32_t BuildList(int red, int green, int blue, int shift, const uint8_t* entries, int count);

  std::vector<int> FRed, FGreen, FBlue;
  std::vector<uint8_t> FAll;  // 0, 1, ... : every entry
  std::vector<uint32_t> FLarge, FSmall;  // start of each cube's list, or NotBuilt
  // Per list: the number of entries less one, then the entries in increasing
  // order.
  std::vector<uint8_t> FLists;
};
