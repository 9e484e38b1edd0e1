#include "pictures/ColorQuantizer.h"

#include "pictures/NearestColor.h"
#include "base/SWFErrors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <span>

namespace {

// Which pixels take part: every one, or those that shown marks.
struct TPixels {
  const TBitmap& Bitmap;
  std::span<const uint8_t> Shown;  // Width x Height bytes, or empty for all

  // Calls take(pixel) with the red, green and blue bytes of each pixel that
  // takes part, until take returns false; returns whether it went through.
  template <typename Take>
  bool ForEach(Take take) const
  {
    const size_t width = static_cast<size_t>(Bitmap.Width());
    for (int y = 0; y < Bitmap.Height(); ++y) {
      const uint8_t* p = Bitmap.ScanLine(y);
      const uint8_t* shown = Shown.empty() ? nullptr : Shown.data() + static_cast<size_t>(y) * width;
      for (size_t x = 0; x < width; ++x, p += 3)
        if ((!shown || shown[x]) && !take(p))
          return false;
    }
    return true;
  }
};

// Red, green and blue, not rounded.
using TMean = std::array<float, 3>;

TMean MeanOf(TColor color)
{
  return {float(RedOf(color)), float(GreenOf(color)), float(BlueOf(color))};
}

TColor Rounded(const TMean& mean)
{
  uint8_t c[3];
  for (int i = 0; i < 3; ++i)
    c[i] = static_cast<uint8_t>(std::clamp(std::lround(mean[i]), 0L, 255L));
  return RGBColor(c[0], c[1], c[2]);
}

// A colour the palette is fitted to, with the number of pixels it stands for:
// an exact colour of the picture, or the mean of a small cell of them.
struct TSample {
  TMean Mean;
  uint32_t Pixels;
  TColor Rounded;  // Mean to the nearest whole values
};

// The distinct colours of the picture in the order they first appear, with
// their pixel counts; none when there are more than limit. Photos stop after
// a few hundred pixels.
std::optional<std::vector<TSample>> DistinctColors(const TPixels& pixels, size_t limit)
{
  const size_t slots = std::bit_ceil(2 * limit);
  // Fibonacci hashing: the top bits of the product depend on every bit of
  // the colour.
  const int shift = 32 - std::countr_zero(slots);
  std::vector<uint32_t> keys(slots, 0);  // colour + 1; 0 marks a free slot
  std::vector<uint32_t> where(slots);
  std::vector<TSample> colors;
  const bool fewEnough = pixels.ForEach([&](const uint8_t* p) {
    const TColor color = RGBColor(p[0], p[1], p[2]);
    size_t slot = (color * 2654435761u) >> shift;
    while (keys[slot] != 0 && keys[slot] != color + 1)
      slot = (slot + 1) & (slots - 1);
    if (keys[slot] == 0) {
      if (colors.size() == limit)
        return false;
      keys[slot] = color + 1;
      where[slot] = static_cast<uint32_t>(colors.size());
      colors.push_back({MeanOf(color), 0, color});
    }
    ++colors[where[slot]].Pixels;
    return true;
  });
  if (!fewEnough)
    return std::nullopt;
  return colors;
}

// The pixels gathered in cells of 4 x 4 x 4 colour values, each cell as the
// mean of its pixels: fine enough that the palette fitted to the cells fits
// the pixels, and at most 262,144 samples however large the picture.
std::vector<TSample> CellMeans(const TPixels& pixels)
{
  constexpr int Shift = 2;
  // Sums of the offsets within the cell: at most 3 per pixel, so 32 bits
  // hold them for the largest picture a bitmap may have.
  struct TCell {
    uint32_t Pixels = 0;
    std::array<uint32_t, 3> Offsets{};
  };
  std::vector<TCell> cells(size_t{1} << (3 * (8 - Shift)));
  pixels.ForEach([&](const uint8_t* p) {
    TCell& cell = cells[size_t{p[0]} >> Shift << 12 | size_t{p[1]} >> Shift << 6 | size_t{p[2]} >> Shift];
    ++cell.Pixels;
    for (int c = 0; c < 3; ++c)
      cell.Offsets[c] += p[c] & ((1 << Shift) - 1);
    return true;
  });
  std::vector<TSample> samples;
  for (size_t i = 0; i < cells.size(); ++i) {
    const TCell& cell = cells[i];
    if (cell.Pixels == 0)
      continue;
    TMean mean;
    for (int c = 0; c < 3; ++c) {
      const size_t base = (i >> (6 * (2 - c)) & 63) << Shift;
      mean[c] = static_cast<float>(base + double(cell.Offsets[c]) / cell.Pixels);
    }
    samples.push_back({mean, cell.Pixels, Rounded(mean)});
  }
  return samples;
}

// Weighted sums over a set of samples, from which the mean and the squared
// error around it follow.
struct TMoments {
  double Pixels = 0;
  std::array<double, 3> Sum{};
  double Squares = 0;

  void Add(const TSample& s)
  {
    Pixels += s.Pixels;
    for (int c = 0; c < 3; ++c) {
      Sum[c] += double(s.Mean[c]) * s.Pixels;
      Squares += double(s.Mean[c]) * s.Mean[c] * s.Pixels;
    }
  }
  void Add(const TMoments& m)
  {
    Pixels += m.Pixels;
    for (int c = 0; c < 3; ++c)
      Sum[c] += m.Sum[c];
    Squares += m.Squares;
  }
  TMoments Minus(const TMoments& m) const
  {
    TMoments rest = *this;
    rest.Pixels -= m.Pixels;
    for (int c = 0; c < 3; ++c)
      rest.Sum[c] -= m.Sum[c];
    rest.Squares -= m.Squares;
    return rest;
  }
  // Sum of squared distances to the mean.
  double Error() const
  {
    if (Pixels <= 0)
      return 0;
    return Squares - (Sum[0] * Sum[0] + Sum[1] * Sum[1] + Sum[2] * Sum[2]) / Pixels;
  }
  TMean Mean() const
  {
    return {float(Sum[0] / Pixels), float(Sum[1] / Pixels), float(Sum[2] / Pixels)};
  }
};

// A run of samples that will share one palette entry.
struct TBox {
  size_t Begin, End;
  TMoments Moments;
  double Error;  // 0 when it cannot be split
};

uint8_t Channel(const TSample& sample, int c)
{
  return static_cast<uint8_t>(sample.Rounded >> (8 * c));
}

// Cuts the box in two across one channel, where the summed error of the two
// halves is least (the criterion of Wu's quantiser). Returns the second half,
// or none when every sample of the box has the same rounded colour.
std::optional<TBox> Split(std::vector<TSample>& samples, TBox& box)
{
  std::array<std::array<TMoments, 256>, 3> bins;
  for (size_t i = box.Begin; i < box.End; ++i)
    for (int c = 0; c < 3; ++c)
      bins[c][Channel(samples[i], c)].Add(samples[i]);

  double best = box.Moments.Error();
  int bestChannel = -1, bestCut = 0;
  TMoments bestLow;
  for (int c = 0; c < 3; ++c) {
    TMoments low;
    for (int cut = 1; cut < 256; ++cut) {
      low.Add(bins[c][cut - 1]);
      if (low.Pixels == 0 || low.Pixels == box.Moments.Pixels)
        continue;
      const double error = low.Error() + box.Moments.Minus(low).Error();
      if (error < best) {
        best = error;
        bestChannel = c;
        bestCut = cut;
        bestLow = low;
      }
    }
  }
  if (bestChannel < 0)
    return std::nullopt;

  const auto middle = std::partition(samples.begin() + box.Begin, samples.begin() + box.End,
                                     [&](const TSample& s) { return Channel(s, bestChannel) < bestCut; });
  const size_t at = static_cast<size_t>(middle - samples.begin());
  TBox high{at, box.End, box.Moments.Minus(bestLow), 0};
  box = {box.Begin, at, bestLow, 0};
  box.Error = box.Moments.Error();
  high.Error = high.Moments.Error();
  return high;
}

// Splits the box with the largest error until there are maxColors boxes or
// none can be split; each box's mean is a first palette entry.
std::vector<TMean> SplitIntoBoxes(std::vector<TSample>& samples, size_t maxColors)
{
  TBox all{0, samples.size(), {}, 0};
  for (const TSample& s : samples)
    all.Moments.Add(s);
  all.Error = all.Moments.Error();
  std::vector<TBox> boxes = {all};
  while (boxes.size() < maxColors) {
    const auto largest = std::max_element(boxes.begin(), boxes.end(),
                                          [](const TBox& a, const TBox& b) { return a.Error < b.Error; });
    if (largest->Error <= 0)
      break;
    if (const std::optional<TBox> high = Split(samples, *largest))
      boxes.push_back(*high);
    else
      largest->Error = 0;
  }
  std::vector<TMean> means;
  for (const TBox& box : boxes)
    means.push_back(box.Moments.Mean());
  return means;
}

std::vector<TColor> RoundedPalette(const std::vector<TMean>& means)
{
  std::vector<TColor> palette;
  for (const auto& mean : means) {
    const TColor color = Rounded(mean);
    // Two means may round to the same colour; the palette lists it once.
    if (std::find(palette.begin(), palette.end(), color) == palette.end())
      palette.push_back(color);
  }
  return palette;
}

// Lloyd's k-means: every sample goes to its nearest entry, every entry moves
// to the mean of its samples. The boxes are a good start; a few passes take
// most of what more would gain.
constexpr int RefinePasses = 4;

std::vector<TColor> Refine(const std::vector<TSample>& samples, std::vector<TMean> means)
{
  for (int pass = 0; pass < RefinePasses; ++pass) {
    const std::vector<TColor> palette = RoundedPalette(means);
    TNearestColor nearest(palette);
    std::vector<TMoments> clusters(palette.size());
    for (const TSample& s : samples)
      clusters[nearest.Find(RedOf(s.Rounded), GreenOf(s.Rounded), BlueOf(s.Rounded))].Add(s);
    // An entry that no sample chose stays where it is.
    means.clear();
    for (size_t i = 0; i < palette.size(); ++i)
      means.push_back(clusters[i].Pixels > 0 ? clusters[i].Mean() : MeanOf(palette[i]));
  }
  return RoundedPalette(means);
}

std::vector<TColor> ChoosePalette(const TPixels& pixels, size_t maxColors)
{
  // Pictures of a few thousand colours are fitted to their exact colours.
  constexpr size_t ExactLimit = 4096;
  std::optional<std::vector<TSample>> distinct = DistinctColors(pixels, ExactLimit);
  if (distinct && distinct->size() <= maxColors) {
    std::vector<TColor> palette;
    for (const TSample& s : *distinct)
      palette.push_back(s.Rounded);
    // A palette has at least one entry, also when no pixel takes part.
    if (palette.empty())
      palette.push_back(RGBColor(0, 0, 0));
    return palette;
  }
  std::vector<TSample> samples = distinct ? std::move(*distinct) : CellMeans(pixels);
  std::vector<TMean> means = SplitIntoBoxes(samples, maxColors);
  return Refine(samples, std::move(means));
}

int Clamp(int value)
{
  return std::clamp(value, 0, 255);
}

int SquaredDistance(TColor a, TColor b)
{
  const int dr = RedOf(a) - RedOf(b), dg = GreenOf(a) - GreenOf(b), db = BlueOf(a) - BlueOf(b);
  return dr * dr + dg * dg + db * db;
}

// For each entry, the squared distance to the nearest other entry: the
// largest error that dithering between it and its neighbours needs.
std::vector<int> SquaredSpacing(const std::vector<TColor>& palette)
{
  std::vector<int> spacing(palette.size(), INT32_MAX);
  for (size_t i = 0; i < palette.size(); ++i)
    for (size_t j = 0; j < palette.size(); ++j)
      if (i != j)
        spacing[i] = std::min(spacing[i], SquaredDistance(palette[i], palette[j]));
  return spacing;
}

// The error passed on from a pixel is clamped to the distance between the
// entry it got and that entry's nearest neighbour. A larger error means the
// pixel's colour lies where the palette has nothing near, such as a small
// detail of a rare colour: carried on in full, it would scatter pixels of the
// wrong hue around the detail, which look worse than the detail's own error.
// Gradients dither in full, however far apart their entries are.
void ClampError(int (&error)[3], int squaredLimit)
{
  const int square = error[0] * error[0] + error[1] * error[1] + error[2] * error[2];
  if (square <= squaredLimit)
    return;
  const float shrink = std::sqrt(static_cast<float>(squaredLimit) / static_cast<float>(square));
  for (int& c : error)
    c = static_cast<int>(static_cast<float>(c) * shrink);
}

// Floyd–Steinberg error diffusion, row by row in alternating directions.
// Errors are kept in sixteenths; each row of them has one spare pixel at
// either end to take what would fall outside the picture. Pixels that take
// no part get index 0, and the error that reaches them goes no further.
void Dither(const TPixels& pixels, TIndexedImage& image)
{
  const TBitmap& bitmap = pixels.Bitmap;
  const int width = bitmap.Width();
  TNearestColor nearest(image.Palette);
  const std::vector<int> spacing = SquaredSpacing(image.Palette);
  std::vector<int> current(static_cast<size_t>(width + 2) * 3);
  std::vector<int> next(current.size());

  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = bitmap.ScanLine(y);
    const size_t rowStart = static_cast<size_t>(y) * static_cast<size_t>(width);
    uint8_t* out = image.Indices.data() + rowStart;
    const uint8_t* shown = pixels.Shown.empty() ? nullptr : pixels.Shown.data() + rowStart;
    std::fill(next.begin(), next.end(), 0);
    const int step = y % 2 == 0 ? 1 : -1;
    for (int i = 0, x = step > 0 ? 0 : width - 1; i < width; ++i, x += step) {
      if (shown && !shown[x]) {
        out[x] = 0;
        continue;
      }
      const uint8_t* pixel = row + static_cast<size_t>(x) * 3;
      int* error = current.data() + static_cast<size_t>(x + 1) * 3;
      int* below = next.data() + static_cast<size_t>(x + 1) * 3;
      const int wanted[3] = {Clamp(pixel[0] + ((error[0] + 8) >> 4)),
                             Clamp(pixel[1] + ((error[1] + 8) >> 4)),
                             Clamp(pixel[2] + ((error[2] + 8) >> 4))};
      const uint8_t index = nearest.Find(wanted[0], wanted[1], wanted[2]);
      out[x] = index;
      const TColor chosen = image.Palette[index];
      int e[3] = {wanted[0] - RedOf(chosen), wanted[1] - GreenOf(chosen), wanted[2] - BlueOf(chosen)};
      ClampError(e, spacing[index]);
      const int ahead = 3 * step;
      for (int c = 0; c < 3; ++c) {
        error[ahead + c] += 7 * e[c];
        below[-ahead + c] += 3 * e[c];
        below[c] += 5 * e[c];
        below[ahead + c] += e[c];
      }
    }
    current.swap(next);
  }
}

} // namespace

TIndexedImage QuantizeToPalette(const TBitmap& bitmap)
{
  return QuantizeToPalette(bitmap, {}, MaxPaletteColors);
}

TIndexedImage QuantizeToPalette(const TBitmap& bitmap, std::span<const uint8_t> shown, int maxColors)
{
  if (bitmap.Width() == 0 || bitmap.Height() == 0)
    throw ESWFError("Invalid image dimensions");
  const size_t size = static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height());
  if (!shown.empty() && shown.size() != size)
    throw ESWFError(Format("A mask of %zu bytes does not fit a %d x %d picture", shown.size(),
                           bitmap.Width(), bitmap.Height()));
  const TPixels pixels{bitmap, shown};
  TIndexedImage image;
  image.Width = bitmap.Width();
  image.Height = bitmap.Height();
  image.Palette = ChoosePalette(pixels, static_cast<size_t>(std::clamp(maxColors, 1, MaxPaletteColors)));
  image.Indices.resize(size);
  Dither(pixels, image);
  return image;
}

TBitmap QuantizeTo256(const TBitmap& bitmap)
{
  const TIndexedImage image = QuantizeToPalette(bitmap);
  TBitmap result(image.Width, image.Height);
  for (int y = 0; y < image.Height; ++y) {
    uint8_t* out = result.ScanLine(y);
    const uint8_t* index = image.Indices.data() + static_cast<size_t>(y) * static_cast<size_t>(image.Width);
    for (int x = 0; x < image.Width; ++x, out += 3)
      PutColor(out, image.Palette[index[x]]);
  }
  return result;
}
