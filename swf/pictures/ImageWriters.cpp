#include "pictures/ImageWriters.h"

#include "base/ByteOrder.h"
#include "base/SWFErrors.h"
#include "base/ZLib.h"
#include "pictures/PNGImage.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <vector>

namespace {

// --- BMP ---------------------------------------------------------------------

constexpr uint32_t BMPHeadersSize = 14 + 40;
constexpr uint32_t PixelsPerMetreAt72DPI = 2835;

// --- PNG ---------------------------------------------------------------------

constexpr int PNGLevel = 2;
constexpr size_t IDATSize = 1 << 16;

// PNG's codes of the row filters.
enum TFilter : uint8_t { None, Sub, Up, Average, Paeth };

// In 16-bit arithmetic, the widest lanes the values need, so that the
// filter loop vectorises with as many lanes as it can.
uint8_t PaethPredictor(int16_t a, int16_t b, int16_t c)
{
  const int16_t pa = static_cast<int16_t>(std::abs(b - c));  // |p - a| for p = a + b - c
  const int16_t pb = static_cast<int16_t>(std::abs(a - c));
  const int16_t pc = static_cast<int16_t>(std::abs(a + b - 2 * c));
  const int16_t bOrC = pb <= pc ? b : c;
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : bOrC);
}

// a: the byte one pixel to the left, b: the byte above, c: above and left.
template <TFilter Filter>
uint8_t Predict(int16_t a, int16_t b, int16_t c)
{
  static_assert(Filter == Sub || Filter == Up || Filter == Paeth);
  if constexpr (Filter == Sub)
    return static_cast<uint8_t>(a);
  else if constexpr (Filter == Up)
    return static_cast<uint8_t>(b);
  else
    return PaethPredictor(a, b, c);
}

// How well a filtered byte will compress: its distance from 0, taken as a
// signed value; the usual measure for choosing a row's filter.
uint32_t Cost(uint8_t value)
{
  return value < 128 ? value : 256u - value;
}

// GCC makes an AVX2 copy of the row filters beside the plain one and takes
// it where the processor has AVX2: twice the lanes, for the work that took a
// fifth of an export. Clang cannot yet do it for templates.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define FILTER_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define FILTER_CLONES
#endif

// Filters one row and returns the sum of its costs. The first pixel has no
// left neighbour; the loop over the rest has no branch, so that it
// vectorises. Costs are summed in 32 bits a block at a time: 32-bit lanes
// take half the work of 64-bit ones, and a block cannot overflow them.
template <TFilter Filter, size_t BytesPerPixel>
FILTER_CLONES uint64_t FilterRow(const uint8_t* row, const uint8_t* previous, size_t size, uint8_t* out)
{
  constexpr size_t CostBlock = 1 << 20;
  uint64_t cost = 0;
  const size_t first = std::min<size_t>(size, BytesPerPixel);
  for (size_t i = 0; i < first; ++i) {
    out[i] = static_cast<uint8_t>(row[i] - Predict<Filter>(0, previous[i], 0));
    cost += Cost(out[i]);
  }
  for (size_t start = first; start < size; start += CostBlock) {
    const size_t end = std::min(size, start + CostBlock);
    uint32_t blockCost = 0;
    for (size_t i = start; i < end; ++i) {
      out[i] = static_cast<uint8_t>(
          row[i] - Predict<Filter>(row[i - BytesPerPixel], previous[i], previous[i - BytesPerPixel]));
      blockCost += Cost(out[i]);
    }
    cost += blockCost;
  }
  return cost;
}

// The filters tried on each row. None and Average are left out: on video
// frames and photographs the rows they won made larger files, and slower to
// deflate, than the best of these three.
constexpr TFilter TriedFilters[] = {Sub, Up, Paeth};
constexpr size_t TriedCount = std::size(TriedFilters);

using TRowFilter = uint64_t (*)(const uint8_t*, const uint8_t*, size_t, uint8_t*);
template <size_t BytesPerPixel>
constexpr TRowFilter RowFilters[TriedCount] = {FilterRow<Sub, BytesPerPixel>, FilterRow<Up, BytesPerPixel>,
                                               FilterRow<Paeth, BytesPerPixel>};

// Writes chunks: length, type, data, CRC of type and data.
void WriteChunk(TStream& out, const char type[4], const uint8_t* data, size_t size)
{
  uint8_t head[8];
  PutBigEndian32(head, static_cast<uint32_t>(size));
  std::memcpy(head + 4, type, 4);
  uint32_t crc = libdeflate_crc32(0, head + 4, 4);
  if (size > 0)
    crc = libdeflate_crc32(crc, data, size);
  uint8_t tail[4];
  PutBigEndian32(tail, crc);
  out.Write(head, sizeof head);
  out.Write(data, size);
  out.Write(tail, sizeof tail);
}

using TCompressor = std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>;

TCompressor NewCompressor(int level)
{
  TCompressor compressor(libdeflate_alloc_compressor(level), libdeflate_free_compressor);
  if (!compressor)
    throw std::bad_alloc();
  return compressor;
}

// The size of the zlib stream of the data.
size_t DeflatedSize(libdeflate_compressor* compressor, std::span<const uint8_t> data)
{
  const size_t bound = libdeflate_zlib_compress_bound(compressor, data.size());
  const auto deflated = std::make_unique_for_overwrite<uint8_t[]>(bound);
  return libdeflate_zlib_compress(compressor, data.data(), data.size(), deflated.get(), bound);
}

// The filtered rows as one zlib stream, in IDAT chunks of a fixed size.
// libdeflate compresses a whole buffer at once, much faster than zlib's
// streaming deflate at the same ratio.
void WriteIDAT(TStream& out, std::span<const uint8_t> filtered)
{
  const TCompressor compressor = NewCompressor(PNGLevel);
  const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filtered.size());
  const auto deflated = std::make_unique_for_overwrite<uint8_t[]>(bound);
  // Within the bound it always fits; 0 would mean it did not.
  const size_t size =
      libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(), deflated.get(), bound);
  if (size == 0)
    throw EZCompressionError("libdeflate found no room for the compressed picture");
  for (size_t offset = 0; offset < size; offset += IDATSize)
    WriteChunk(out, "IDAT", deflated.get() + offset, std::min(IDATSize, size - offset));
}

// Whether a row belongs to the sample on which the two ways of filtering a
// picture are tried: bands of 8 rows, one in 32, so that each row in it
// keeps most of its neighbours and the trial costs a sixteenth of a deflate
// at the fastest level.
bool InSample(int y)
{
  return y / 8 % 32 == 0;
}

} // namespace

void RequireWritablePicture(const TBitmap& bitmap, const char* format)
{
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0)
    throw ESWFError(Format("A picture of %d x %d pixels cannot be written as %s", bitmap.Width(),
                           bitmap.Height(), format),
                    TSWFErrorKind::Unsupported);
}

void WriteBMP(const TBitmap& bitmap, TStream& out)
{
  RequireWritablePicture(bitmap, "BMP");
  const uint64_t stride = (bitmap.RowBytes() + 3) & ~uint64_t{3};
  const uint64_t imageSize = stride * static_cast<uint64_t>(bitmap.Height());
  if (imageSize + BMPHeadersSize > UINT32_MAX)
    throw ESWFError(Format("A picture of %d x %d pixels is too large for a BMP file",
                           bitmap.Width(), bitmap.Height()),
                    TSWFErrorKind::TooLarge);

  std::vector<uint8_t> headers{'B', 'M'};
  AppendLittleEndian(headers, static_cast<uint32_t>(BMPHeadersSize + imageSize), 4);
  AppendLittleEndian(headers, 0, 4);  // reserved
  AppendLittleEndian(headers, BMPHeadersSize, 4);
  AppendLittleEndian(headers, 40, 4);
  AppendLittleEndian(headers, static_cast<uint32_t>(bitmap.Width()), 4);
  AppendLittleEndian(headers, static_cast<uint32_t>(bitmap.Height()), 4);  // positive: bottom-up
  AppendLittleEndian(headers, 1, 2);   // planes
  AppendLittleEndian(headers, 24, 2);  // bits per pixel
  AppendLittleEndian(headers, 0, 4);   // no compression
  AppendLittleEndian(headers, static_cast<uint32_t>(imageSize), 4);
  AppendLittleEndian(headers, PixelsPerMetreAt72DPI, 4);
  AppendLittleEndian(headers, PixelsPerMetreAt72DPI, 4);
  AppendLittleEndian(headers, 0, 4);  // colours used
  AppendLittleEndian(headers, 0, 4);  // important colours
  out.Write(headers);

  std::vector<uint8_t> row(stride, 0);
  for (int y = bitmap.Height() - 1; y >= 0; --y) {
    const uint8_t* rgb = bitmap.ScanLine(y);
    for (size_t i = 0; i < bitmap.RowBytes(); i += 3) {
      row[i] = rgb[i + 2];
      row[i + 1] = rgb[i + 1];
      row[i + 2] = rgb[i];
    }
    out.Write(row);
  }
}

namespace {

// Writes a PNG of 8-bit samples: colour type 2 (RGB, 3 bytes per pixel) or 6
// (RGBA, 4). rowOf(y) gives row y; the row it gave before must stay valid,
// since the filters look at it.
template <size_t BytesPerPixel, typename RowOf>
void WritePNGRows(TStream& out, int width, int height, RowOf rowOf)
{
  out.Write(PNGSignature, sizeof PNGSignature);
  uint8_t header[13] = {};
  PutBigEndian32(header, static_cast<uint32_t>(width));
  PutBigEndian32(header + 4, static_cast<uint32_t>(height));
  header[8] = 8;                           // bits per sample
  header[9] = BytesPerPixel == 4 ? 6 : 2;  // colour type: RGBA or RGB
  WriteChunk(out, "IHDR", header, sizeof header);

  const size_t rowBytes = static_cast<size_t>(width) * BytesPerPixel;
  const std::vector<uint8_t> blankRow(rowBytes, 0);
  std::array<std::vector<uint8_t>, TriedCount> candidates;
  for (auto& candidate : candidates)
    candidate.resize(rowBytes);

  // Each row with the filter that suits it best...
  std::vector<uint8_t> filtered((1 + rowBytes) * static_cast<size_t>(height));
  // ...and the sample's rows both so and unfiltered.
  std::vector<uint8_t> sampleFiltered, sampleRaw;
  uint8_t* next = filtered.data();
  const uint8_t* previous = blankRow.data();
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rowOf(y);
    size_t best = 0;
    uint64_t bestCost = UINT64_MAX;
    for (size_t filter = 0; filter < TriedCount; ++filter) {
      const uint64_t cost = RowFilters<BytesPerPixel>[filter](row, previous, rowBytes, candidates[filter].data());
      if (cost < bestCost) {
        best = filter;
        bestCost = cost;
      }
    }
    uint8_t* start = next;
    *next++ = TriedFilters[best];
    next = std::copy(candidates[best].begin(), candidates[best].end(), next);
    if (InSample(y)) {
      sampleFiltered.insert(sampleFiltered.end(), start, next);
      sampleRaw.push_back(None);
      sampleRaw.insert(sampleRaw.end(), row, row + rowBytes);
    }
    previous = row;
  }
  // Filters suit photographs and video frames, whose neighbouring pixels
  // differ a little everywhere. Drawn pictures of flat colours and hard
  // edges repeat whole runs of pixels, which deflate finds better unfiltered
  // (by a tenth). The sample tells which the picture is.
  const TCompressor trial = NewCompressor(1);
  if (DeflatedSize(trial.get(), sampleRaw) < DeflatedSize(trial.get(), sampleFiltered)) {
    next = filtered.data();
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = rowOf(y);
      *next++ = None;
      next = std::copy(row, row + rowBytes, next);
    }
  }
  WriteIDAT(out, filtered);
  WriteChunk(out, "IEND", nullptr, 0);
}

} // namespace

void WritePNG(const TBitmap& bitmap, TStream& out)
{
  RequireWritablePicture(bitmap, "PNG");
  WritePNGRows<3>(out, bitmap.Width(), bitmap.Height(), [&](int y) { return bitmap.ScanLine(y); });
}

void WritePNG(const TAlphaBitmap& picture, TStream& out)
{
  if (!picture.HasAlpha()) {
    WritePNG(picture.Colors(), out);
    return;
  }
  if (picture.Form() != TAlphaForm::Straight)
    throw ESWFError("PNG files hold straight alpha: premultiplied colours must be straightened first");
  RequireWritablePicture(picture.Colors(), "PNG");
  // Two rows take turns, so that the row before stays for the filters.
  const size_t rowBytes = static_cast<size_t>(picture.Width()) * 4;
  std::array<std::vector<uint8_t>, 2> rows{std::vector<uint8_t>(rowBytes), std::vector<uint8_t>(rowBytes)};
  WritePNGRows<4>(out, picture.Width(), picture.Height(), [&](int y) {
    uint8_t* rgba = rows[static_cast<size_t>(y) % 2].data();
    const uint8_t* color = picture.ScanLine(y);
    const uint8_t* alpha = picture.AlphaLine(y);
    for (int x = 0; x < picture.Width(); ++x, color += 3) {
      std::copy_n(color, 3, rgba + 4 * x);
      rgba[4 * x + 3] = alpha[x];
    }
    return static_cast<const uint8_t*>(rgba);
  });
}
