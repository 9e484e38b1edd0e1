#include "pictures/BMPReader.h"

#include "base/ByteOrder.h"
#include "base/SWFBasicTypes.h"
#include "base/SWFErrors.h"
#include "base/SWFStreams.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

// Compression methods of the info headers.
enum : uint32_t {
  BI_RGB = 0,
  BI_RLE8 = 1,
  BI_RLE4 = 2,
  BI_BITFIELDS = 3,
  BI_JPEG = 4,
  BI_PNG = 5,
  BI_ALPHABITFIELDS = 6,
};

constexpr int64_t FileHeaderSize = 14;

// One colour channel of a 16- or 32-bit pixel: the bits its mask selects,
// widened to 8 bits so that a full channel becomes 255.
class TChannel {
public:
  TChannel() = default;
  explicit TChannel(uint32_t mask) : FMask(mask)
  {
    if (mask == 0)
      return;
    FShift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    FDrop = std::max(bits - 8, 0);
    const uint32_t top = (1u << (bits - FDrop)) - 1;
    for (uint32_t v = 0; v <= top; ++v)
      FScale[v] = static_cast<uint8_t>((v * 255 + top / 2) / top);
  }

  uint8_t Of(uint32_t pixel) const { return FScale[((pixel & FMask) >> FShift) >> FDrop]; }

  // Masks must be single runs of bits, as Windows requires.
  static bool IsValidMask(uint32_t mask)
  {
    return mask == 0 || std::has_single_bit((mask >> std::countr_zero(mask)) + uint64_t{1});
  }

private:
  uint32_t FMask = 0;
  int FShift = 0;
  int FDrop = 0;
  std::array<uint8_t, 256> FScale{};
};

class TBMPDecoder {
public:
  explicit TBMPDecoder(std::span<const uint8_t> file) : FFile(file) {}
  // The headers up to the pixel data: size and format, checked.
  TImageHeader ReadHeader();
  TAlphaBitmap Decode();

private:
  TSWFStreamReader Reader(int64_t offset, const char* part) const;
  [[noreturn]] void Fail(const std::string& what,
                         TSWFErrorKind kind = TSWFErrorKind::Damaged) const;

  void ReadFileHeader();
  void ReadInfoHeader();
  void ReadCoreFields(TSWFStreamReader& in);
  void ReadInfoFields(TSWFStreamReader& in, uint32_t size);
  void ReadOS2Fields(TSWFStreamReader& in, uint32_t size);
  void ReadMasks(TSWFStreamReader& in, int count);
  void CheckFormat() const;
  void ReadPalette();

  bool IsRLE() const { return FCompression == BI_RLE8 || FCompression == BI_RLE4; }
  bool HasMasks() const { return FCompression == BI_BITFIELDS || FCompression == BI_ALPHABITFIELDS; }
  bool HasAlpha() const { return HasMasks() && FMasks[3] != 0 && TChannel::IsValidMask(FMasks[3]); }
  void DecodeRows(TAlphaBitmap& picture) const;
  void ConvertRow(const uint8_t* source, uint8_t* target) const;
  void ConvertAlpha(const uint8_t* source, uint8_t* alpha) const;
  void DecodeRLE(TBitmap& bitmap) const;

  std::span<const uint8_t> FFile;

  int64_t FPixelOffset = 0;  // bfOffBits
  int64_t FHeaderEnd = 0;    // end of the headers and of masks stored after them
  int32_t FWidth = 0;
  int32_t FHeight = 0;       // as stored: negative for top-down rows
  int FBitCount = 0;
  uint32_t FCompression = BI_RGB;
  uint32_t FColorsUsed = 0;
  bool FCorePalette = false;  // 3-byte palette entries
  std::array<uint32_t, 4> FMasks{};  // red, green, blue, alpha
  std::array<TChannel, 4> FChannels;
  std::array<TColor, 256> FPalette{};  // black beyond a short palette

  int Rows() const { return FHeight < 0 ? -FHeight : FHeight; }
};

TSWFStreamReader TBMPDecoder::Reader(int64_t offset, const char* part) const
{
  TSWFStreamReader reader(FFile, part);
  reader.Seek(offset);
  return reader;
}

void TBMPDecoder::Fail(const std::string& what, TSWFErrorKind kind) const
{
  throw ESWFError(what, kind).AboutData();
}

TImageHeader TBMPDecoder::ReadHeader()
{
  ReadFileHeader();
  ReadInfoHeader();
  CheckFormat();
  return {TImageKind::BMP, FWidth, Rows(), HasAlpha()};
}

TAlphaBitmap TBMPDecoder::Decode()
{
  ReadHeader();
  ReadPalette();
  TAlphaBitmap picture;
  if (IsRLE()) {
    TBitmap bitmap;
    DecodeRLE(bitmap);
    picture = TAlphaBitmap(std::move(bitmap));
  } else {
    DecodeRows(picture);
  }
  return picture;
}

void TBMPDecoder::ReadFileHeader()
{
  TSWFStreamReader in = Reader(0, "file header");
  if (in.ReadByte() != 'B' || in.ReadByte() != 'M')
    Fail("not a Windows bitmap file: it does not begin with \"BM\"");
  in.Skip(8);  // file size and reserved words, which writers often get wrong
  FPixelOffset = in.ReadDWord();
}

void TBMPDecoder::ReadInfoHeader()
{
  TSWFStreamReader in = Reader(FileHeaderSize, "info header");
  const uint32_t size = in.ReadDWord();
  if (size == 12)
    ReadCoreFields(in);
  else if (size == 16 || size == 64)
    ReadOS2Fields(in, size);
  else if (size == 40 || size == 52 || size == 56 || size == 108 || size == 124)
    ReadInfoFields(in, size);
  else
    Fail(Format("unsupported info header size %u", size), TSWFErrorKind::Unsupported);
  // The rest of the longer headers (colour space, profile) does not change
  // the pixels, but must be there.
  in.Skip(FileHeaderSize + size - in.Position());

  if (HasMasks() && size == 40)
    ReadMasks(in, FCompression == BI_ALPHABITFIELDS ? 4 : 3);
  FHeaderEnd = in.Position();
  if (!HasMasks()) {
    // Windows ignores the mask fields unless the compression asks for them.
    FMasks = FBitCount == 16 ? std::array<uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0}
                             : std::array<uint32_t, 4>{0xFF0000, 0x00FF00, 0x0000FF, 0};
  }
}

void TBMPDecoder::ReadCoreFields(TSWFStreamReader& in)
{
  FWidth = in.ReadWord();
  FHeight = in.ReadWord();
  in.ReadWord();  // planes
  FBitCount = in.ReadWord();
  FCorePalette = true;
}

void TBMPDecoder::ReadInfoFields(TSWFStreamReader& in, uint32_t size)
{
  FWidth = static_cast<int32_t>(in.ReadDWord());
  FHeight = static_cast<int32_t>(in.ReadDWord());
  in.ReadWord();  // planes
  FBitCount = in.ReadWord();
  FCompression = in.ReadDWord();
  in.Skip(12);  // image size, resolution
  FColorsUsed = in.ReadDWord();
  in.ReadDWord();  // important colours
  if (size >= 52)
    ReadMasks(in, size >= 56 ? 4 : 3);
}

// OS/2 2.x headers may stop after the bit count; their own compression
// methods 3 (Huffman) and 4 (RLE24) have no Windows counterpart.
void TBMPDecoder::ReadOS2Fields(TSWFStreamReader& in, uint32_t size)
{
  FWidth = static_cast<int32_t>(in.ReadDWord());
  FHeight = static_cast<int32_t>(in.ReadDWord());
  in.ReadWord();  // planes
  FBitCount = in.ReadWord();
  if (size < 64)
    return;
  FCompression = in.ReadDWord();
  if (FCompression == 3 || FCompression == 4)
    Fail(Format("OS/2 %s compression is not supported", FCompression == 3 ? "Huffman" : "RLE24"),
         TSWFErrorKind::Unsupported);
  in.Skip(12);  // image size, resolution
  FColorsUsed = in.ReadDWord();
}

void TBMPDecoder::ReadMasks(TSWFStreamReader& in, int count)
{
  for (int i = 0; i < count; ++i)
    FMasks[i] = in.ReadDWord();
}

void TBMPDecoder::CheckFormat() const
{
  if (FWidth <= 0 || FHeight == 0 || FHeight == INT32_MIN)
    Fail(Format("invalid picture size %d x %d", FWidth, FHeight));
  if (int64_t{FWidth} * Rows() > TBitmap::MaxPixels)
    Fail(Format("picture too large: %d x %d pixels", FWidth, Rows()), TSWFErrorKind::TooLarge);
  switch (FCompression) {
  case BI_RGB:
    if (FBitCount != 1 && FBitCount != 4 && FBitCount != 8 && FBitCount != 16 && FBitCount != 24 &&
        FBitCount != 32)
      Fail(Format("unsupported number of bits per pixel: %d", FBitCount), TSWFErrorKind::Unsupported);
    break;
  case BI_RLE8:
  case BI_RLE4: {
    const int bits = FCompression == BI_RLE8 ? 8 : 4;
    if (FBitCount != bits)
      Fail(Format("RLE%d compression needs %d bits per pixel, not %d", bits, bits, FBitCount));
    if (FHeight < 0)
      Fail("a top-down picture cannot be RLE compressed");
    // The bitmap is sized before the data are decoded, and the data may
    // leave most of it to an end-of-bitmap mark.
    const int64_t dataBytes = std::max<int64_t>(static_cast<int64_t>(FFile.size()) - FPixelOffset, 0);
    if (int64_t{FWidth} * Rows() > PlausiblePixels(static_cast<uint64_t>(dataBytes)))
      Fail(Format("%lld bytes of RLE data cannot describe a picture of %d x %d pixels",
                  static_cast<long long>(dataBytes), FWidth, Rows()));
    break;
  }
  case BI_BITFIELDS:
  case BI_ALPHABITFIELDS:
    if (FBitCount != 16 && FBitCount != 32)
      Fail(Format("colour masks need 16 or 32 bits per pixel, not %d", FBitCount));
    // An alpha mask that is no single run is ignored, as Windows ignores alpha.
    for (int i = 0; i < 3; ++i)
      if (!TChannel::IsValidMask(FMasks[i]))
        Fail(Format("colour mask 0x%08X is not a single run of bits", FMasks[i]));
    break;
  case BI_JPEG:
  case BI_PNG:
    Fail("embedded JPEG and PNG pictures are not supported", TSWFErrorKind::Unsupported);
  default:
    Fail(Format("unknown compression method %u", FCompression), TSWFErrorKind::Unsupported);
  }
  if (FPixelOffset < FHeaderEnd)
    Fail(Format("the pixel data offset %lld lies inside the headers, which end at %lld",
                static_cast<long long>(FPixelOffset), static_cast<long long>(FHeaderEnd)));
}

// The palette lies between the headers and the pixel data. It may hold fewer
// entries than the bit depth allows, as the colour count says or, when that
// is 0, as the pixel data offset leaves room for.
void TBMPDecoder::ReadPalette()
{
  if (FBitCount > 8) {
    for (int i = 0; i < 4; ++i)
      FChannels[i] = TChannel(i < 3 || HasAlpha() ? FMasks[i] : 0);
    return;
  }
  const int64_t entrySize = FCorePalette ? 3 : 4;
  const int64_t declared = FColorsUsed == 0 ? 1 << FBitCount : std::min<int64_t>(FColorsUsed, 1 << FBitCount);
  const int64_t count = std::min(declared, (FPixelOffset - FHeaderEnd) / entrySize);
  TSWFStreamReader in = Reader(FHeaderEnd, "palette");
  for (int64_t i = 0; i < count; ++i) {
    const std::span<const uint8_t> entry = in.ReadBytes(entrySize);
    FPalette[i] = RGBColor(entry[2], entry[1], entry[0]);
  }
}

// Writers that do not mean their alpha fill it with 0: a picture whose every
// pixel is transparent is taken for an opaque one, as browsers take it.
bool IsAllZero(const TAlphaBitmap& picture)
{
  for (int y = 0; y < picture.Height(); ++y) {
    const uint8_t* alpha = picture.AlphaLine(y);
    if (std::any_of(alpha, alpha + picture.Width(), [](uint8_t a) { return a != 0; }))
      return false;
  }
  return true;
}

void TBMPDecoder::DecodeRows(TAlphaBitmap& picture) const
{
  const int rows = Rows();
  const int64_t stride = (int64_t{FWidth} * FBitCount + 31) / 32 * 4;
  // All rows are asked for before the bitmap is allocated, so a short file
  // fails before a large picture is made for it.
  TSWFStreamReader in = Reader(FPixelOffset, "pixel data");
  const std::span<const uint8_t> data = in.ReadBytes(stride * rows);
  picture.SetSize(FWidth, rows, HasAlpha(), TAlphaForm::Straight);
  for (int row = 0; row < rows; ++row) {
    const uint8_t* source = data.data() + row * stride;
    const int y = FHeight < 0 ? row : rows - 1 - row;
    ConvertRow(source, picture.ScanLine(y));
    if (HasAlpha())
      ConvertAlpha(source, picture.AlphaLine(y));
  }
  if (HasAlpha() && IsAllZero(picture))
    picture = TAlphaBitmap(picture.TakeColors());
}

void TBMPDecoder::ConvertRow(const uint8_t* source, uint8_t* target) const
{
  const int width = FWidth;
  switch (FBitCount) {
  case 1:
    for (int x = 0; x < width; ++x)
      PutColor(target + 3 * x, FPalette[(source[x >> 3] >> (7 - (x & 7))) & 1]);
    break;
  case 4:
    for (int x = 0; x < width; ++x)
      PutColor(target + 3 * x, FPalette[(source[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F]);
    break;
  case 8:
    for (int x = 0; x < width; ++x)
      PutColor(target + 3 * x, FPalette[source[x]]);
    break;
  case 16:
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = source[2 * x] | source[2 * x + 1] << 8;
      target[3 * x] = FChannels[0].Of(pixel);
      target[3 * x + 1] = FChannels[1].Of(pixel);
      target[3 * x + 2] = FChannels[2].Of(pixel);
    }
    break;
  case 24:
    for (int x = 0; x < width; ++x) {
      target[3 * x] = source[3 * x + 2];
      target[3 * x + 1] = source[3 * x + 1];
      target[3 * x + 2] = source[3 * x];
    }
    break;
  case 32:
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = source + 4 * x;
      const uint32_t pixel = GetLittleEndian32(p);
      target[3 * x] = FChannels[0].Of(pixel);
      target[3 * x + 1] = FChannels[1].Of(pixel);
      target[3 * x + 2] = FChannels[2].Of(pixel);
    }
    break;
  }
}

// Alpha of 16- and 32-bit pixels, by the alpha mask.
void TBMPDecoder::ConvertAlpha(const uint8_t* source, uint8_t* alpha) const
{
  const int bytes = FBitCount / 8;
  for (int x = 0; x < FWidth; ++x, source += bytes)
    alpha[x] = FChannels[3].Of(bytes == 2 ? GetLittleEndian16(source) : GetLittleEndian32(source));
}

// Where RLE data put their next pixel. Lines count from the bottom; pixels
// outside the picture are dropped, never wrapped to another line.
class TRLECursor {
public:
  TRLECursor(TBitmap& bitmap, const std::array<TColor, 256>& palette) : FBitmap(bitmap), FPalette(palette)
  {
    SetLine(0);
  }

  void Put(int index)
  {
    if (FRow && FX < FBitmap.Width())
      PutColor(FRow + 3 * FX, FPalette[index]);
    ++FX;
  }
  void EndLine()
  {
    FX = 0;
    SetLine(FLine + 1);
  }
  void Move(int right, int up)
  {
    FX += right;
    SetLine(FLine + up);
  }

private:
  void SetLine(int64_t line)
  {
    FLine = line;
    FRow = line < FBitmap.Height() ? FBitmap.ScanLine(FBitmap.Height() - 1 - static_cast<int>(line)) : nullptr;
  }

  TBitmap& FBitmap;
  const std::array<TColor, 256>& FPalette;
  int64_t FX = 0;
  int64_t FLine = 0;
  uint8_t* FRow = nullptr;  // none above the picture
};

// Runs of one index (for RLE4 two alternating indices), absolute runs padded
// to a word, and the escapes end of line, end of bitmap and delta. Pixels the
// data skip keep entry 0. The data must reach their end-of-bitmap mark.
void TBMPDecoder::DecodeRLE(TBitmap& bitmap) const
{
  const bool rle8 = FCompression == BI_RLE8;
  bitmap.SetSize(FWidth, Rows());
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < FWidth; ++x)
      PutColor(row + 3 * x, FPalette[0]);
  }

  TRLECursor cursor(bitmap, FPalette);
  TSWFStreamReader in = Reader(FPixelOffset, rle8 ? "RLE8 data" : "RLE4 data");
  for (;;) {
    const int count = in.ReadByte();
    const int value = in.ReadByte();
    if (count > 0) {
      // RLE4 runs alternate the two indices of their byte.
      const int first = rle8 ? value : value >> 4;
      const int second = rle8 ? value : value & 0x0F;
      for (int i = 0; i < count; ++i)
        cursor.Put((i & 1) ? second : first);
      continue;
    }
    switch (value) {
    case 0:
      cursor.EndLine();
      break;
    case 1:
      return;
    case 2: {
      const int right = in.ReadByte();
      cursor.Move(right, in.ReadByte());
      break;
    }
    default: {
      const int64_t size = rle8 ? value : (value + 1) / 2;
      const std::span<const uint8_t> run = in.ReadBytes(size);
      for (int i = 0; i < value; ++i)
        cursor.Put(rle8 ? run[i] : (i & 1) ? run[i / 2] & 0x0F : run[i / 2] >> 4);
      if (size & 1)
        in.Skip(1);
      break;
    }
    }
  }
}

}  // namespace

bool IsBMPData(std::span<const uint8_t> bytes)
{
  return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

TImageHeader ReadBMPHeader(std::span<const uint8_t> file)
{
  return TBMPDecoder(file).ReadHeader();
}

TBitmap ReadBMP(std::span<const uint8_t> file)
{
  return TBMPDecoder(file).Decode().TakeColors();
}

TAlphaBitmap ReadBMPWithAlpha(std::span<const uint8_t> file)
{
  return TBMPDecoder(file).Decode();
}

TBitmap LoadBMPFile(const std::string& fileName)
{
  const std::vector<uint8_t> file = ReadFileBytes(fileName);
  return DataFromFile(fileName, [&] { return ReadBMP(file); });
}
