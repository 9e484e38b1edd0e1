#include "pictures/ImageWriters.h"

#include "base/ByteOrder.h"
#include "base/SWFErrors.h"
#include "base/ZLib.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// --- BMP ---------------------------------------------------------------------

constexpr uint32_t BMPHeadersSize = 14 + 40;
constexpr uint32_t PixelsPerMetreAt72DPI = 2835;

// --- PNG ---------------------------------------------------------------------

constexpr uint8_t PNGSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int PNGLevel = 2;
constexpr int PNGStrategy = Z_DEFAULT_STRATEGY;
constexpr size_t IDATSize = 1 << 16;

enum TFilter : uint8_t { None, Sub, Up, Average, Paeth, FilterCount };

uint8_t PaethPredictor(int a, int b, int c)
{
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc)
    return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// a: the byte one pixel to the left, b: the byte above, c: above and left.
template <TFilter Filter>
uint8_t Predict(int a, int b, int c)
{
  if constexpr (Filter == Sub)
    return static_cast<uint8_t>(a);
  else if constexpr (Filter == Up)
    return static_cast<uint8_t>(b);
  else if constexpr (Filter == Average)
    return static_cast<uint8_t>((a + b) / 2);
  else if constexpr (Filter == Paeth)
    return PaethPredictor(a, b, c);
  else
    return 0;
}

// How well a filtered byte will compress: its distance from 0, taken as a
// signed value; the usual measure for choosing a row's filter.
uint32_t Cost(uint8_t value)
{
  return value < 128 ? value : 256u - value;
}

// Filters one row and returns the sum of its costs. The first pixel has no
// left neighbour; the loop over the rest has no branch, so that it vectorises.
template <TFilter Filter, size_t BytesPerPixel>
uint64_t FilterRow(const uint8_t* row, const uint8_t* previous, size_t size, uint8_t* out)
{
  uint64_t cost = 0;
  const size_t first = std::min<size_t>(size, BytesPerPixel);
  for (size_t i = 0; i < first; ++i) {
    out[i] = static_cast<uint8_t>(row[i] - Predict<Filter>(0, previous[i], 0));
    cost += Cost(out[i]);
  }
  for (size_t i = first; i < size; ++i) {
    out[i] = static_cast<uint8_t>(
        row[i] - Predict<Filter>(row[i - BytesPerPixel], previous[i], previous[i - BytesPerPixel]));
    cost += Cost(out[i]);
  }
  return cost;
}

using TRowFilter = uint64_t (*)(const uint8_t*, const uint8_t*, size_t, uint8_t*);
template <size_t BytesPerPixel>
constexpr TRowFilter RowFilters[FilterCount] = {
    FilterRow<None, BytesPerPixel>, FilterRow<Sub, BytesPerPixel>, FilterRow<Up, BytesPerPixel>,
    FilterRow<Average, BytesPerPixel>, FilterRow<Paeth, BytesPerPixel>};

// Writes chunks: length, type, data, CRC of type and data.
void WriteChunk(TStream& out, const char type[4], const uint8_t* data, size_t size)
{
  uint8_t head[8];
  PutBigEndian32(head, static_cast<uint32_t>(size));
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32(0, head + 4, 4);
  if (size > 0)
    crc = crc32(crc, data, static_cast<uInt>(size));
  uint8_t tail[4];
  PutBigEndian32(tail, static_cast<uint32_t>(crc));
  out.Write(head, sizeof head);
  out.Write(data, size);
  out.Write(tail, sizeof tail);
}

// Deflates the filtered rows into IDAT chunks of a fixed size as they come.
class TIDATWriter {
public:
  explicit TIDATWriter(TStream& out)
      : FOut(out), FDeflater(PNGLevel, PNGStrategy), FStream(FDeflater.Stream()), FBuffer(IDATSize)
  {
  }
  TIDATWriter(const TIDATWriter&) = delete;
  TIDATWriter& operator=(const TIDATWriter&) = delete;

  void Write(const uint8_t* data, size_t size) { Deflate(data, size, Z_NO_FLUSH); }
  void Finish() { Deflate(nullptr, 0, Z_FINISH); }

private:
  // A row is far below zlib's 32-bit counters: TBitmap caps the pixels.
  void Deflate(const uint8_t* data, size_t size, int flush)
  {
    FStream.next_in = const_cast<Bytef*>(data);
    FStream.avail_in = static_cast<uInt>(size);
    for (;;) {
      FStream.next_out = FBuffer.data() + FUsed;
      FStream.avail_out = static_cast<uInt>(FBuffer.size() - FUsed);
      const int code = deflate(&FStream, flush);
      if (code != Z_OK && code != Z_STREAM_END)
        throw EZCompressionError(ZLibErrorText(code));
      FUsed = FBuffer.size() - FStream.avail_out;
      const bool done = code == Z_STREAM_END || (flush == Z_NO_FLUSH && FStream.avail_out > 0);
      if (FUsed == FBuffer.size() || (code == Z_STREAM_END && FUsed > 0)) {
        WriteChunk(FOut, "IDAT", FBuffer.data(), FUsed);
        FUsed = 0;
      }
      // Without flushing, room left over means that all input was taken.
      if (done)
        return;
    }
  }

  TStream& FOut;
  TZDeflateStream FDeflater;
  z_stream& FStream;
  std::vector<uint8_t> FBuffer;
  size_t FUsed = 0;
};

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
  std::array<std::vector<uint8_t>, FilterCount> candidates;
  for (auto& candidate : candidates)
    candidate.resize(1 + rowBytes);

  TIDATWriter idat(out);
  const uint8_t* previous = blankRow.data();
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rowOf(y);
    size_t best = 0;
    uint64_t bestCost = UINT64_MAX;
    for (uint8_t filter = None; filter < FilterCount; ++filter) {
      candidates[filter][0] = filter;
      const uint64_t cost =
          RowFilters<BytesPerPixel>[filter](row, previous, rowBytes, candidates[filter].data() + 1);
      if (cost < bestCost) {
        best = filter;
        bestCost = cost;
      }
    }
    idat.Write(candidates[best].data(), candidates[best].size());
    previous = row;
  }
  idat.Finish();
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
