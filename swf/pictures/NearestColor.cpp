#include "pictures/NearestColor.h"

#include <array>

TNearestColor::TNearestColor(const std::vector<TColor>& palette)
    : FLarge(size_t{1} << (3 * (8 - LargeShift)), NotBuilt), FSmall(size_t{1} << (3 * (8 - SmallShift)), NotBuilt)
{
  for (size_t i = 0; i < palette.size(); ++i)
    FAll.push_back((palette[i] & 0xFFFFFF) | static_cast<uint32_t>(i) << 24);
}

uint32_t TNearestColor::BuildSmall(int red, int green, int blue)
{
  const size_t large = Cell(red, green, blue, LargeShift);
  if (FLarge[large] == NotBuilt)
    FLarge[large] = BuildList(red, green, blue, LargeShift, FAll.data(), static_cast<int>(FAll.size()));
  // Copied: building the new list may move the lists.
  std::array<uint32_t, 256> entries;
  const int count = static_cast<int>(FLarge[large] & 0xFF) + 1;
  std::copy_n(FLists.data() + (FLarge[large] >> 8), count, entries.begin());
  return BuildList(red, green, blue, SmallShift, entries.data(), count);
}

namespace {

// Squared distances from a value to the nearest and to the farthest value
// of the range low..high.
int NearSquare(int value, int low, int high)
{
  const int d = std::max({low - value, 0, value - high});
  return d * d;
}

int FarSquare(int value, int low, int high)
{
  const int d = std::max(value - low, high - value);
  return d * d;
}

} // namespace

// The list of the cube of 2^shift values a side around the colour, drawn
// from the given entries, which must hold every entry that can be nearest.
uint32_t TNearestColor::BuildList(int red, int green, int blue, int shift, const uint32_t* entries, int count)
{
  const int r0 = red >> shift << shift, g0 = green >> shift << shift, b0 = blue >> shift << shift;
  const int side = (1 << shift) - 1;
  std::array<int, 256> nearest;
  int bound = INT32_MAX;  // no colour of the cube is farther than this from its nearest entry
  for (int i = 0; i < count; ++i) {
    const int r = RedOf(entries[i]), g = GreenOf(entries[i]), b = BlueOf(entries[i]);
    nearest[i] = NearSquare(r, r0, r0 + side) + NearSquare(g, g0, g0 + side) + NearSquare(b, b0, b0 + side);
    bound = std::min(bound, FarSquare(r, r0, r0 + side) + FarSquare(g, g0, g0 + side) + FarSquare(b, b0, b0 + side));
  }
  const size_t start = FLists.size();
  for (int i = 0; i < count; ++i)
    if (nearest[i] <= bound)
      FLists.push_back(entries[i]);
  return static_cast<uint32_t>(start << 8 | (FLists.size() - start - 1));
}
