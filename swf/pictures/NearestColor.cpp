#include "pictures/NearestColor.h"

#include <array>

TNearestColor::TNearestColor(const std::vector<TColor>& palette)
    : FLarge(size_t{1} << (3 * (8 - LargeShift)), NotBuilt), FSmall(size_t{1} << (3 * (8 - SmallShift)), NotBuilt)
{
  for (TColor color : palette) {
    FRed.push_back(RedOf(color));
    FGreen.push_back(GreenOf(color));
    FBlue.push_back(BlueOf(color));
    FAll.push_back(static_cast<uint8_t>(FAll.size()));
  }
}

uint32_t TNearestColor::BuildSmall(int red, int green, int blue)
{
  const size_t large = Cell(red, green, blue, LargeShift);
  if (FLarge[large] == NotBuilt)
    FLarge[large] = BuildList(red, green, blue, LargeShift, FAll.data(), static_cast<int>(FAll.size()));
  // Copied: building the new list may move the lists.
  std::array<uint8_t, 256> entries;
  const uint8_t* list = FLists.data() + FLarge[large];
  const int count = list[0] + 1;
  std::copy_n(list + 1, count, entries.begin());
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
uint32_t TNearestColor::BuildList(int red, int green, int blue, int shift, const uint8_t* entries, int count)
{
  const int r0 = red >> shift << shift, g0 = green >> shift << shift, b0 = blue >> shift << shift;
  const int side = (1 << shift) - 1;
  std::array<int, 256> nearest;
  int bound = INT32_MAX;  // no colour of the cube is farther than this from its nearest entry
  for (int i = 0; i < count; ++i) {
    const int e = entries[i];
    nearest[i] = NearSquare(FRed[e], r0, r0 + side) + NearSquare(FGreen[e], g0, g0 + side) +
                 NearSquare(FBlue[e], b0, b0 + side);
    bound = std::min(bound, FarSquare(FRed[e], r0, r0 + side) + FarSquare(FGreen[e], g0, g0 + side) +
                                FarSquare(FBlue[e], b0, b0 + side));
  }
  const uint32_t start = static_cast<uint32_t>(FLists.size());
  FLists.push_back(0);
  for (int i = 0; i < count; ++i)
    if (nearest[i] <= bound)
      FLists.push_back(entries[i]);
  FLists[start] = static_cast<uint8_t>(FLists.size() - start - 2);
  return start;
}
