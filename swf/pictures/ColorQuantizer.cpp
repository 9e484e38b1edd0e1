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

// The distinct colours of the picture with their pixel counts, in an order
// that depends on the colours alone; none when there are more than limit.
std::optional<std::vector<TSample>> DistinctColors(const TPixels& pixels, size_t limit)
{
  const size_t slots = std::bit_ceil(2 * limit);
  // Fibonacci hashing: the top bits of the product depend on every bit of
  // the colour.
  const int shift = 32 - std::countr_zero(slots);
  // Per slot the colour + 1 (0 marks a free slot) in the upper half and its
  // count in the lower, so that counting a pixel touches one slot: a
  // picture has fewer than 2^32 pixels.
  std::vector<uint64_t> table(slots, 0);
  size_t count = 0;
  // Neighbouring pixels often share their colour.
  TColor last = 0xFFFFFFFF;
  uint64_t* lastSlot = nullptr;
  const bool fewEnough = pixels.ForEach([&](const uint8_t* p) {
    const TColor color = RGBColor(p[0], p[1], p[2]);
    if (color != last) {
      const uint64_t key = uint64_t{color + 1} << 32;
      size_t slot = (color * 2654435761u) >> shift;
      while (table[slot] != 0 && (table[slot] & ~uint64_t{0xFFFFFFFF}) != key)
        slot = (slot + 1) & (slots - 1);
      if (table[slot] == 0) {
        if (count == limit)
          return false;
        ++count;
        table[slot] = key;
      }
      last = color;
      lastSlot = &table[slot];
    }
    ++*lastSlot;
    return true;
  });
  if (!fewEnough)
    return std::nullopt;
  std::vector<TSample> colors;
  colors.reserve(count);
  for (const uint64_t slot : table)
    if (slot != 0) {
      const auto color = static_cast<TColor>((slot >> 32) - 1);
      colors.push_back({MeanOf(color), static_cast<uint32_t>(slot), color});
    }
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
// to the mean of its samples. The boxes are a good start; eight passes take
// nearly all that more would gain.
constexpr int RefinePasses = 8;

std::vector<TColor> Refine(const std::vector<TSample>& samples, std::vector<TMean> means)
{
  std::vector<TColor> palette = RoundedPalette(means);
  for (int pass = 0; pass < RefinePasses; ++pass) {
    TNearestColor nearest(palette);
    std::vector<TMoments> clusters(palette.size());
    for (const TSample& s : samples)
      clusters[nearest.Find(RedOf(s.Rounded), GreenOf(s.Rounded), BlueOf(s.Rounded))].Add(s);
    // An entry that no sample chose stays where it is.
    means.clear();
    for (size_t i = 0; i < palette.size(); ++i)
      means.push_back(clusters[i].Pixels > 0 ? clusters[i].Mean() : MeanOf(palette[i]));
    std::vector<TColor> moved = RoundedPalette(means);
    // Once no entry moves, no later pass would move one.
    if (moved == palette)
      break;
    palette = std::move(moved);
  }
  return palette;
}

std::vector<TColor> ChoosePalette(const TPixels& pixels, size_t maxColors)
{
  // Pictures of up to a quarter of a million colours, which many photos
  // are, are fitted to their exact colours. Cells are cheaper, but where the
  // palette is as fine as they are, as in a photo of smooth dark tones, they
  // cost up to a decibel; with more colours than this they cost a few
  // hundredths, less than counting the colours exactly would.
  constexpr size_t ExactLimit = size_t{1} << 18;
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

int SquaredDistance(TColor a, TColor b)
{
  const int dr = RedOf(a) - RedOf(b), dg = GreenOf(a) - GreenOf(b), db = BlueOf(a) - BlueOf(b);
  return dr * dr + dg * dg + db * db;
}

// For each entry, the squared distance to the nearest other entry: the
// largest error that dithering between it and its neighbours needs.
std::vector<float> SquaredSpacing(const std::vector<TColor>& palette)
{
  std::vector<float> spacing(palette.size(), float(INT32_MAX));
  for (size_t i = 0; i < palette.size(); ++i)
    for (size_t j = 0; j < palette.size(); ++j)
      if (i != j)
        spacing[i] = std::min(spacing[i], float(SquaredDistance(palette[i], palette[j])));
  return spacing;
}

// Dithering is what keeps a smooth gradient from falling into bands, and
// all it can do for a pixel. Where the picture is busy (texture, noise,
// edges) no band can form and its noise only adds to the error, so a pixel
// takes on less of the error that reaches it the further its neighbourhood
// is from flat or a straight ramp: the largest second difference of a
// channel across and down. Ramps of any steepness have second differences
// of rounding alone, and dither in full.
constexpr int RampUpTo = 2;
constexpr int BusyFrom = 8;
constexpr float BusyShare = 0.3f;

// The share of the error that each pixel of row y takes on.
void ErrorShares(const TBitmap& bitmap, int y, std::vector<float>& shares)
{
  static constexpr auto Table = [] {
    std::array<float, 4 * 255 + 1> table{};
    for (int i = 0; i < int(table.size()); ++i)
      table[size_t(i)] = i <= RampUpTo  ? 1.0f
                         : i >= BusyFrom ? BusyShare
                                         : 1.0f - (1.0f - BusyShare) * float(i - RampUpTo) / float(BusyFrom - RampUpTo);
    return table;
  }();
  const int width = bitmap.Width();
  const uint8_t* row = bitmap.ScanLine(y);
  const uint8_t* up = bitmap.ScanLine(std::max(0, y - 1));
  const uint8_t* down = bitmap.ScanLine(std::min(bitmap.Height() - 1, y + 1));
  for (int x = 0; x < width; ++x) {
    const size_t left = size_t(std::max(0, x - 1)) * 3, right = size_t(std::min(width - 1, x + 1)) * 3;
    const size_t at = size_t(x) * 3;
    int busy = 0;
    for (size_t c = 0; c < 3; ++c) {
      const int twice = 2 * row[at + c];
      busy = std::max(busy, std::abs(row[left + c] + row[right + c] - twice) + std::abs(up[at + c] + down[at + c] - twice));
    }
    shares[size_t(x)] = Table[size_t(busy)];
  }
}

// What a pixel passes on of its error e (wanted less chosen, per channel):
// - at most the distance from the chosen entry to its nearest neighbour. A
//   larger error means the pixel's colour lies where the palette has nothing
//   near, such as a small detail of a rare colour: carried on in full, it
//   would scatter pixels of the wrong hue around the detail, which look worse
//   than the detail's own error. Gradients dither in full, however far apart
//   their entries are;
// - fifteen sixteenths of it, so that errors cannot pile up over long runs;
// - nothing of a channel that is off by less than 1.5: steps that small
//   cannot be seen, and dithering them is noise. So the tone of an area is
//   never more than about that far from the picture's.
constexpr float PassedOn = 15.0f / 16.0f;
constexpr float UnseenStep = 1.5f;

void ShapeError(float (&e)[3], float squaredSpacing)
{
  const float square = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
  const float scale = square > squaredSpacing ? PassedOn * std::sqrt(squaredSpacing / square) : PassedOn;
  for (float& c : e)
    c = std::abs(c) < UnseenStep ? 0.0f : c * scale;
}

// Floyd–Steinberg error diffusion, row by row in alternating directions.
// Each row of errors has one spare pixel at either end to take what would
// fall outside the picture. Pixels that take no part get index 0, and the
// error that reaches them goes no further.
void Dither(const TPixels& pixels, TIndexedImage& image)
{
  const TBitmap& bitmap = pixels.Bitmap;
  const int width = bitmap.Width();
  TNearestColor nearest(image.Palette);
  const std::vector<float> spacing = SquaredSpacing(image.Palette);
  std::vector<float> current(static_cast<size_t>(width + 2) * 3);
  std::vector<float> next(current.size());
  std::vector<float> shares(static_cast<size_t>(width));

  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = bitmap.ScanLine(y);
    ErrorShares(bitmap, y, shares);
    const size_t rowStart = static_cast<size_t>(y) * static_cast<size_t>(width);
    uint8_t* out = image.Indices.data() + rowStart;
    const uint8_t* shown = pixels.Shown.empty() ? nullptr : pixels.Shown.data() + rowStart;
    std::fill(next.begin(), next.end(), 0.0f);
    const int step = y % 2 == 0 ? 1 : -1;
    for (int i = 0, x = step > 0 ? 0 : width - 1; i < width; ++i, x += step) {
      if (shown && !shown[x]) {
        out[x] = 0;
        continue;
      }
      const uint8_t* pixel = row + static_cast<size_t>(x) * 3;
      float* error = current.data() + static_cast<size_t>(x + 1) * 3;
      float* below = next.data() + static_cast<size_t>(x + 1) * 3;
      const float share = shares[static_cast<size_t>(x)];
      float wanted[3];
      for (int c = 0; c < 3; ++c)
        wanted[c] = std::clamp(pixel[c] + error[c] * share, 0.0f, 255.0f);
      const uint8_t index = nearest.Find(static_cast<int>(wanted[0] + 0.5f), static_cast<int>(wanted[1] + 0.5f),
                                         static_cast<int>(wanted[2] + 0.5f));
      out[x] = index;
      const TColor chosen = image.Palette[index];
      float e[3] = {wanted[0] - float(RedOf(chosen)), wanted[1] - float(GreenOf(chosen)),
                    wanted[2] - float(BlueOf(chosen))};
      ShapeError(e, spacing[index]);
      const int ahead = 3 * step;
      for (int c = 0; c < 3; ++c) {
        error[ahead + c] += 7.0f / 16 * e[c];
        below[-ahead + c] += 3.0f / 16 * e[c];
        below[c] += 5.0f / 16 * e[c];
        below[ahead + c] += 1.0f / 16 * e[c];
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
