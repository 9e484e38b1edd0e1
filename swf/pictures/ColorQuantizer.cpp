#include "pictures/ColorQuantizer.h"

#include "base/SWFErrors.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr int MaxColors = 256;
// Depth of the tree: one level per bit of a channel.
constexpr int ColorBits = 8;

// The octree of Gervautz and Purgathofer. Every colour walks down from the
// root, one level per bit, choosing the child by the next bit of red, green
// and blue; a leaf sums the colours that end in it. Whenever there are more
// than MaxColors leaves, the deepest internal node with the fewest pixels
// folds its children into itself, so the tree never holds more than a few
// hundred leaves and the palette keeps the colours that cover most pixels.
class TOctree {
public:
  TOctree() { NewNode(0); }

  void Add(TColor color, uint32_t count);
  // The average colour of every leaf, each colour once.
  std::vector<TColor> Palette() const;

private:
  struct TNode {
    uint64_t Red = 0, Green = 0, Blue = 0;  // sums, in leaves only
    uint64_t Pixels = 0;                    // pixels in this subtree
    std::array<int32_t, 8> Children;
    uint8_t Level = 0;
    bool Leaf = false;
  };

  int32_t NewNode(int level);
  void Reduce();

  std::vector<TNode> FNodes;
  std::vector<int32_t> FFreeNodes;
  // Internal nodes by level, candidates for folding.
  std::array<std::vector<int32_t>, ColorBits> FReducible;
  // Nodes made at this level or below are leaves. It rises as the tree is
  // folded, so colours added later stop where earlier ones were merged.
  int FLeafLevel = ColorBits;
  int FLeafCount = 0;
};

int ChildIndex(TColor color, int level)
{
  const int shift = ColorBits - 1 - level;
  return ((RedOf(color) >> shift) & 1) << 2 | ((GreenOf(color) >> shift) & 1) << 1 |
         ((BlueOf(color) >> shift) & 1);
}

int32_t TOctree::NewNode(int level)
{
  TNode node;
  node.Children.fill(-1);
  node.Level = static_cast<uint8_t>(level);
  node.Leaf = level >= FLeafLevel;
  int32_t index;
  if (FFreeNodes.empty()) {
    index = static_cast<int32_t>(FNodes.size());
    FNodes.push_back(node);
  } else {
    index = FFreeNodes.back();
    FFreeNodes.pop_back();
    FNodes[static_cast<size_t>(index)] = node;
  }
  if (node.Leaf)
    ++FLeafCount;
  else
    FReducible[static_cast<size_t>(level)].push_back(index);
  return index;
}

void TOctree::Add(TColor color, uint32_t count)
{
  int32_t index = 0;
  for (;;) {
    TNode& node = FNodes[static_cast<size_t>(index)];
    node.Pixels += count;
    if (node.Leaf) {
      node.Red += uint64_t{RedOf(color)} * count;
      node.Green += uint64_t{GreenOf(color)} * count;
      node.Blue += uint64_t{BlueOf(color)} * count;
      break;
    }
    const int child = ChildIndex(color, node.Level);
    int32_t next = node.Children[static_cast<size_t>(child)];
    if (next < 0) {
      const int level = node.Level + 1;
      next = NewNode(level);  // may move the nodes: no reference survives it
      FNodes[static_cast<size_t>(index)].Children[static_cast<size_t>(child)] = next;
    }
    index = next;
  }
  while (FLeafCount > MaxColors)
    Reduce();
}

void TOctree::Reduce()
{
  int level = ColorBits - 1;
  while (FReducible[static_cast<size_t>(level)].empty())
    --level;  // the root is always internal while there are two leaves
  std::vector<int32_t>& candidates = FReducible[static_cast<size_t>(level)];
  const auto fewest = std::min_element(candidates.begin(), candidates.end(), [&](int32_t a, int32_t b) {
    return FNodes[static_cast<size_t>(a)].Pixels < FNodes[static_cast<size_t>(b)].Pixels;
  });
  const int32_t index = *fewest;
  *fewest = candidates.back();
  candidates.pop_back();

  TNode& node = FNodes[static_cast<size_t>(index)];
  for (int32_t& child : node.Children) {
    if (child < 0)
      continue;
    const TNode& leaf = FNodes[static_cast<size_t>(child)];
    node.Red += leaf.Red;
    node.Green += leaf.Green;
    node.Blue += leaf.Blue;
    --FLeafCount;
    FFreeNodes.push_back(child);
    child = -1;
  }
  node.Leaf = true;
  ++FLeafCount;
  FLeafLevel = std::min(FLeafLevel, level);
}

std::vector<TColor> TOctree::Palette() const
{
  std::vector<TColor> palette;
  std::vector<int32_t> pending = {0};
  while (!pending.empty()) {
    const TNode& node = FNodes[static_cast<size_t>(pending.back())];
    pending.pop_back();
    if (!node.Leaf) {
      for (int32_t child : node.Children)
        if (child >= 0)
          pending.push_back(child);
      continue;
    }
    if (node.Pixels == 0)
      continue;
    const uint64_t half = node.Pixels / 2;
    const TColor average = RGBColor(static_cast<uint8_t>((node.Red + half) / node.Pixels),
                                    static_cast<uint8_t>((node.Green + half) / node.Pixels),
                                    static_cast<uint8_t>((node.Blue + half) / node.Pixels));
    // Two leaves may average to the same colour; the palette lists it once.
    if (std::find(palette.begin(), palette.end(), average) == palette.end())
      palette.push_back(average);
  }
  return palette;
}

TOctree BuildOctree(const TBitmap& bitmap)
{
  TOctree tree;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* p = bitmap.ScanLine(y);
    const uint8_t* const end = p + bitmap.RowBytes();
    while (p < end) {
      // Runs of one colour are common and go in as one.
      const TColor color = RGBColor(p[0], p[1], p[2]);
      uint32_t run = 1;
      for (p += 3; p < end && RGBColor(p[0], p[1], p[2]) == color; p += 3)
        ++run;
      tree.Add(color, run);
    }
  }
  return tree;
}

// Finds the palette entry for a colour: an exact entry when there is one,
// else the entry nearest to the centre of the colour's cell in a grid of
// 64 x 64 x 64 cells, worked out the first time a colour falls in that cell.
// Dithering carries the small error of the grid on to the next pixels.
class TPaletteMap {
public:
  explicit TPaletteMap(const std::vector<TColor>& palette);
  uint8_t Find(int red, int green, int blue);

private:
  static constexpr int CellBits = 6;
  static constexpr int ExactSlots = 1024;  // a power of two, four times the palette

  static size_t ExactSlot(TColor color) { return (color * 2654435761u >> 22) & (ExactSlots - 1); }
  uint8_t Nearest(int red, int green, int blue) const;

  std::vector<TColor> FPalette;
  // Colour + 1 (0 marks a free slot) and its index, open addressing.
  std::array<uint32_t, ExactSlots> FExactKeys{};
  std::array<uint8_t, ExactSlots> FExactIndices{};
  std::vector<int16_t> FCells;  // -1 until worked out
};

TPaletteMap::TPaletteMap(const std::vector<TColor>& palette)
    : FPalette(palette), FCells(size_t{1} << (3 * CellBits), -1)
{
  for (size_t i = 0; i < palette.size(); ++i) {
    size_t slot = ExactSlot(palette[i]);
    while (FExactKeys[slot] != 0)
      slot = (slot + 1) & (ExactSlots - 1);
    FExactKeys[slot] = palette[i] + 1;
    FExactIndices[slot] = static_cast<uint8_t>(i);
  }
}

uint8_t TPaletteMap::Find(int red, int green, int blue)
{
  const TColor color = RGBColor(static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                static_cast<uint8_t>(blue));
  for (size_t slot = ExactSlot(color); FExactKeys[slot] != 0; slot = (slot + 1) & (ExactSlots - 1))
    if (FExactKeys[slot] == color + 1)
      return FExactIndices[slot];

  constexpr int drop = 8 - CellBits;
  const size_t cell = static_cast<size_t>((red >> drop) << (2 * CellBits) | (green >> drop) << CellBits |
                                          (blue >> drop));
  if (FCells[cell] < 0) {
    constexpr int centre = 1 << (drop - 1);
    FCells[cell] = Nearest((red >> drop << drop) + centre, (green >> drop << drop) + centre,
                           (blue >> drop << drop) + centre);
  }
  return static_cast<uint8_t>(FCells[cell]);
}

uint8_t TPaletteMap::Nearest(int red, int green, int blue) const
{
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (size_t i = 0; i < FPalette.size(); ++i) {
    const int dr = red - RedOf(FPalette[i]);
    const int dg = green - GreenOf(FPalette[i]);
    const int db = blue - BlueOf(FPalette[i]);
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  return static_cast<uint8_t>(best);
}

int Clamp(int value)
{
  return std::clamp(value, 0, 255);
}

// Floyd–Steinberg error diffusion, row by row in alternating directions.
// Errors are kept in sixteenths; each row of them has one spare pixel at
// either end to take what would fall outside the picture.
void Dither(const TBitmap& bitmap, TIndexedImage& image)
{
  const int width = bitmap.Width();
  TPaletteMap map(image.Palette);
  std::vector<int> current(static_cast<size_t>(width + 2) * 3);
  std::vector<int> next(current.size());

  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = bitmap.ScanLine(y);
    uint8_t* out = image.Indices.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    std::fill(next.begin(), next.end(), 0);
    const int step = y % 2 == 0 ? 1 : -1;
    for (int i = 0, x = step > 0 ? 0 : width - 1; i < width; ++i, x += step) {
      const uint8_t* pixel = row + static_cast<size_t>(x) * 3;
      int* error = current.data() + static_cast<size_t>(x + 1) * 3;
      int* below = next.data() + static_cast<size_t>(x + 1) * 3;
      const int wanted[3] = {Clamp(pixel[0] + ((error[0] + 8) >> 4)),
                             Clamp(pixel[1] + ((error[1] + 8) >> 4)),
                             Clamp(pixel[2] + ((error[2] + 8) >> 4))};
      const uint8_t index = map.Find(wanted[0], wanted[1], wanted[2]);
      out[x] = index;
      const TColor chosen = image.Palette[index];
      const int got[3] = {RedOf(chosen), GreenOf(chosen), BlueOf(chosen)};
      const int ahead = 3 * step;
      for (int c = 0; c < 3; ++c) {
        const int e = wanted[c] - got[c];
        error[ahead + c] += 7 * e;
        below[-ahead + c] += 3 * e;
        below[c] += 5 * e;
        below[ahead + c] += e;
      }
    }
    current.swap(next);
  }
}

} // namespace

TIndexedImage QuantizeToPalette(const TBitmap& bitmap)
{
  if (bitmap.Width() == 0 || bitmap.Height() == 0)
    throw ESWFError("Invalid image dimensions");
  TIndexedImage image;
  image.Width = bitmap.Width();
  image.Height = bitmap.Height();
  image.Palette = BuildOctree(bitmap).Palette();
  image.Indices.resize(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height));
  Dither(bitmap, image);
  return image;
}

TBitmap QuantizeTo256(const TBitmap& bitmap)
{
  const TIndexedImage image = QuantizeToPalette(bitmap);
  TBitmap result(image.Width, image.Height);
  for (int y = 0; y < image.Height; ++y) {
    uint8_t* out = result.ScanLine(y);
    const uint8_t* index = image.Indices.data() + static_cast<size_t>(y) * static_cast<size_t>(image.Width);
    for (int x = 0; x < image.Width; ++x, out += 3) {
      const TColor color = image.Palette[index[x]];
      out[0] = RedOf(color);
      out[1] = GreenOf(color);
      out[2] = BlueOf(color);
    }
  }
  return result;
}
