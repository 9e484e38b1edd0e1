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
// in a photo's palette holds a few entries, and the answer is exact.
// Lists of small cubes (8 values a side) are drawn from those of the large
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
    const auto color = static_cast<uint32_t>(red | green << 8 | blue << 16);
    uint64_t& memo = FMemo[(color * 2654435761u) >> (32 - MemoBits)];
    if (memo >> 8 == color + 1)
      return static_cast<uint8_t>(memo);
    const uint8_t index = Search(red, green, blue);
    memo = uint64_t{color + 1} << 8 | index;
    return index;
  }

private:
  static constexpr uint32_t NotBuilt = UINT32_MAX;
  static constexpr int LargeShift = 4;
  static constexpr int SmallShift = 3;
  // Answers are remembered by colour, a few thousand at a time: the pixels
  // of a picture and the colours dithering asks for repeat, and a search
  // in a dense part of a palette measures dozens of entries.
  static constexpr int MemoBits = 14;

  uint8_t Search(int red, int green, int blue)
  {
    const size_t cell = Cell(red, green, blue, SmallShift);
    uint32_t list = FSmall[cell];
    if (list == NotBuilt)
      list = FSmall[cell] = BuildSmall(red, green, blue);
    // Distance and index in one key: the least key is the nearest entry, and
    // of two as near, the one with the lower index.
    int best = INT32_MAX;
    for (const uint32_t* entry = FLists.data() + (list >> 8), *end = entry + (list & 0xFF) + 1; entry < end;
         ++entry) {
      const int dr = red - static_cast<int>(*entry & 0xFF);
      const int dg = green - static_cast<int>(*entry >> 8 & 0xFF);
      const int db = blue - static_cast<int>(*entry >> 16 & 0xFF);
      best = std::min(best, (dr * dr + dg * dg + db * db) << 8 | static_cast<int>(*entry >> 24));
    }
    return static_cast<uint8_t>(best & 0xFF);
  }

  static size_t Cell(int red, int green, int blue, int shift)
  {
    const int bits = 8 - shift;
    return static_cast<size_t>((red >> shift) << (2 * bits) | (green >> shift) << bits | (blue >> shift));
  }
  uint32_t BuildSmall(int red, int green, int blue);
  uint32_t BuildList(int red, int green, int blue, int shift, const uint32_t* entries, int count);

  std::vector<uint32_t> FAll;  // every entry
  // Per cube: NotBuilt, or where its list starts (from bit 8) and the number
  // of its entries less one (bits 0 to 7). All lists together hold at most
  // (32,768 + 4,096) x 256 entries, so the start fits in 24 bits.
  std::vector<uint32_t> FLarge, FSmall;
  // The lists: entries in increasing order, each as its colour with its
  // index in bits 24 to 31.
  std::vector<uint32_t> FLists;
  // Per slot 0, or the colour + 1 (from bit 8) with its nearest entry.
  std::vector<uint64_t> FMemo = std::vector<uint64_t>(size_t{1} << MemoBits, 0);
};
