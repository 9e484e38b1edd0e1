#include "movie/SWFBitmaps.h"

#include "base/SWFErrors.h"
#include "base/ZLib.h"
#include "movie/ImageData.h"
#include "movie/JPEGBody.h"
#include "movie/LosslessPixels.h"
#include "pictures/ColorQuantizer.h"
#include "pictures/JPEGImage.h"
#include "pictures/PictureFiles.h"

#include <algorithm>
#include <array>
#include <optional>
#include <limits>

// --- TSWFTagDefineBitsLossless and TSWFTagDefineBitsLossless2 ----------------

namespace {

// Where formats 4 and 5 keep their zlib stream: right after the height.
constexpr size_t PublishedStreamOffset = 7;
// How many bytes of rows are drawn at once: they stay in the cache.
constexpr size_t RowPieceSize = 128 * 1024;
constexpr int RGBEntrySize = 3;
constexpr int RGBAEntrySize = 4;
constexpr int MaxSide = std::numeric_limits<uint16_t>::max();

// Index rows start on 4-byte boundaries.
size_t PaddedWidth(size_t width)
{
  return (width + 3) & ~size_t{3};
}

// The colour table in the order in which a scan column by column, each
// column from the top, first meets the colours: the table a linear search
// of the reduced picture would build, found without searching per pixel.
struct TColorTable {
  std::vector<TColor> Colors;
  std::array<uint8_t, 256> IndexOf{};  // table position of each palette entry
};

TColorTable ColumnOrderTable(const TIndexedImage& image)
{
  constexpr uint64_t Unseen = std::numeric_limits<uint64_t>::max();
  std::array<uint64_t, 256> firstSeen;
  firstSeen.fill(Unseen);
  const uint8_t* index = image.Indices.data();
  for (uint64_t y = 0; y < static_cast<uint64_t>(image.Height); ++y)
    for (uint64_t x = 0; x < static_cast<uint64_t>(image.Width); ++x, ++index)
      firstSeen[*index] = std::min(firstSeen[*index], x * static_cast<uint64_t>(image.Height) + y);

  std::vector<uint8_t> used;
  for (size_t entry = 0; entry < image.Palette.size(); ++entry)
    if (firstSeen[entry] != Unseen)
      used.push_back(static_cast<uint8_t>(entry));
  std::sort(used.begin(), used.end(), [&](uint8_t a, uint8_t b) { return firstSeen[a] < firstSeen[b]; });

  TColorTable table;
  for (uint8_t entry : used) {
    table.IndexOf[entry] = static_cast<uint8_t>(table.Colors.size());
    table.Colors.push_back(image.Palette[entry]);
  }
  return table;
}

// The colour table followed by the padded index rows: what is compressed.
std::vector<uint8_t> PixelBlock(const TIndexedImage& image, const TColorTable& table, int entrySize)
{
  const size_t width = static_cast<size_t>(image.Width);
  const size_t rowBytes = PaddedWidth(width);
  const size_t tableBytes = table.Colors.size() * static_cast<size_t>(entrySize);
  std::vector<uint8_t> block(tableBytes + rowBytes * static_cast<size_t>(image.Height));
  uint8_t* out = block.data();
  for (TColor color : table.Colors) {
    PutColor(out, color);
    if (entrySize == RGBAEntrySize)
      out[3] = 255;
    out += entrySize;
  }
  for (size_t y = 0; y < static_cast<size_t>(image.Height); ++y) {
    const uint8_t* index = image.Indices.data() + y * width;
    uint8_t* row = block.data() + tableBytes + y * rowBytes;
    for (size_t x = 0; x < width; ++x)
      row[x] = table.IndexOf[index[x]];
  }
  return block;
}

} // namespace

void TSWFTagDefineBitsLossless::Parse()
{
  TSWFStreamReader reader = BodyReader();
  CharacterID = reader.ReadWord();
  BitmapFormat = reader.ReadByte();
  BitmapWidth = reader.ReadWord();
  BitmapHeight = reader.ReadWord();
  switch (BitmapFormat) {
  case 3: BitmapColorTableSize = reader.ReadByte(); break;
  case 4: BitmapColorTableSize = reader.ReadWord(); break;
  case 5: BitmapColorTableSize = reader.ReadDWord(); break;
  // The same words for both classes, kept as they have always read.
  default: throw ESWFError("tag DefineBitsLossless: Invalid BitFormat", TSWFErrorKind::Unsupported);
  }
  ZLibBitmapDataSize = static_cast<int32_t>(reader.Remaining());
  ZLibBitmapData = reader.ReadBytes(reader.Remaining());
}

void TSWFTagDefineBitsLossless::DrawToBitmap(TBitmap& bitmap)
{
  bitmap = Decode(false).TakeColors();
}

void TSWFTagDefineBitsLossless::ReplaceFromBitmap(const TBitmap& bitmap)
{
  Replace(bitmap, RGBEntrySize);
}

TAlphaBitmap TSWFTagDefineBitsLossless::DrawWithAlpha()
{
  return Decode(true);
}

void TSWFTagDefineBitsLossless2::DrawToBitmap(TBitmap& bitmap)
{
  bitmap = Decode(false).TakeColors();
}

void TSWFTagDefineBitsLossless2::ReplaceFromBitmap(const TBitmap& bitmap)
{
  Replace(bitmap, RGBAEntrySize);
}

// Formats 4 and 5 are read by the published layout: their zlib stream
// starts right after the height, where Parse reads a colour-table size.
TAlphaBitmap TSWFTagDefineBitsLossless::Decode(bool keepAlpha)
{
  Parse();
  const bool withAlpha = dynamic_cast<const TSWFTagDefineBitsLossless2*>(this) != nullptr;
  const size_t width = BitmapWidth;
  const size_t height = BitmapHeight;
  // Refused before anything is inflated: a few bytes must not be able to
  // claim a picture of gigabytes.
  if (static_cast<int64_t>(width * height) > TBitmap::MaxPixels)
    throw TagError(Format("a picture of %zu x %zu pixels is too large to draw", width, height),
                   TSWFErrorKind::TooLarge);

  TLosslessLayout layout;
  layout.Format = BitmapFormat;
  layout.Width = BitmapWidth;
  layout.Height = BitmapHeight;
  layout.WithAlpha = withAlpha;
  // The same words as they have always read, with the class's tag name.
  const ESWFError badData(
      Format("tag %s: Bad ZLibBitmapData", withAlpha ? "DefineBitsLossless2" : "DefineBitsLossless"),
      TSWFErrorKind::Damaged);
  if (BitmapFormat == ColorMappedFormat) {
    layout.TableEntries = size_t{BitmapColorTableSize} + 1;  // at most 256: a one-byte field
    const size_t required = LosslessRequiredBytes(layout);
    const TInflated data = ZDecompress(ZLibBitmapData, required);
    if (data.Bytes.size() < required)
      throw badData;
    TAlphaBitmap picture = NewLosslessPicture(layout, keepAlpha);
    const size_t tableBytes = LosslessTableBytes(layout);
    DrawLosslessRows(layout, data.Bytes.data(), std::span(data.Bytes).subspan(tableBytes), 0, picture);
    return picture;
  }
  return DecodeRows(layout, keepAlpha, badData);
}

// Pixel rows of formats 4 and 5 are drawn as they are inflated, some rows
// at a time, while they are in the cache.
TAlphaBitmap TSWFTagDefineBitsLossless::DecodeRows(const TLosslessLayout& layout, bool keepAlpha,
                                                   const ESWFError& badData)
{
  const std::span<const uint8_t> stream = Data().subspan(PublishedStreamOffset);
  const size_t required = LosslessRequiredBytes(layout);
  // No stream of this size can fill the picture: known before the picture
  // is sized, so that a few bytes cannot make us allocate what they claim.
  if (required > MaxInflatedSize(stream.size()))
    throw badData;
  TAlphaBitmap picture = NewLosslessPicture(layout, keepAlpha);
  const size_t rowBytes = LosslessRowBytes(layout);
  const size_t rowsAtOnce = std::max<size_t>(1, RowPieceSize / std::max<size_t>(rowBytes, 1));
  int row = 0;
  const auto drawRows = [&](std::span<const uint8_t> rows) {
    DrawLosslessRows(layout, nullptr, rows, row, picture);
    row += static_cast<int>(rows.size() / rowBytes);
  };
  const uint64_t total = ZInflateInPieces(stream, required, rowsAtOnce * rowBytes, drawRows);
  if (total < required)
    throw badData;
  return picture;
}

void TSWFTagDefineBitsLossless::Replace(const TBitmap& bitmap, int entrySize)
{
  Parse();
  RequireLosslessSides(*this, bitmap.Width(), bitmap.Height());
  const TIndexedImage image = QuantizeToPalette(bitmap);
  const TColorTable table = ColumnOrderTable(image);

  // Formats 4 and 5 have no colour table in other readers' eyes: the
  // colour-mapped picture goes out under format 3, which they all read.
  TMemoryStream body;
  body.WriteWord(CharacterID);
  body.WriteByte(ColorMappedFormat);
  body.WriteWord(static_cast<uint16_t>(image.Width));
  body.WriteWord(static_cast<uint16_t>(image.Height));
  body.WriteByte(static_cast<uint8_t>(table.Colors.size() - 1));
  body.Write(ZCompress(PixelBlock(image, table, entrySize)));
  SetDataFromStream(body);
}

void RequireLosslessSides(const TSWfTag& tag, int width, int height)
{
  if (width > MaxSide || height > MaxSide)
    throw tag.TagError(Format("a picture of %d x %d pixels is too large: width and height are stored "
                              "in 16 bits (at most %d)",
                              width, height, MaxSide),
                       TSWFErrorKind::TooLarge);
}

// --- DefineBitsJPEG2 -------------------------------------------------------

ptrdiff_t FindBytePair(std::span<const uint8_t> block, uint8_t first, uint8_t second)
{
  const uint8_t pair[2] = {first, second};
  const auto found = std::search(block.begin(), block.end(), pair, pair + 2);
  return found == block.end() ? -1 : found - block.begin() + 2;
}

void TSWFTagDefineBitsJPEG2::Parse()
{
  // Until the body proves sound, the fields describe nothing.
  CharacterID = 0;
  JPEGData = ImageData = {};
  ImageOffset = ImageSize = 0;

  TSWFStreamReader reader = BodyReader();
  if (reader.Remaining() < 2)
    throw ESWFError(NoJPEGStartMessage, TSWFErrorKind::Damaged);
  const uint16_t id = reader.ReadWord();
  const std::span<const uint8_t> jpegData = reader.ReadBytes(reader.Remaining());
  // PNG and GIF data have no start marker to look for: they are the image.
  const ptrdiff_t offset =
      KindOfImageData(jpegData) == TImageKind::JPEG ? FindBytePair(jpegData, 0xFF, 0xD8) : 0;
  if (offset < 0)
    throw ESWFError(NoJPEGStartMessage, TSWFErrorKind::Damaged);

  CharacterID = id;
  JPEGData = jpegData;
  ImageOffset = static_cast<int32_t>(offset);
  ImageData = jpegData.subspan(static_cast<size_t>(offset));
  ImageSize = static_cast<int32_t>(ImageData.size());
}

void TSWFTagDefineBitsJPEG2::DrawToBitmap(TBitmap& bitmap)
{
  bitmap = OverBlack(DrawWithAlpha());
}

TAlphaBitmap TSWFTagDefineBitsJPEG2::DrawWithAlpha()
{
  Parse();
  if (ImageSize <= 0)
    throw ESWFError(NoJPEGImageMessage, TSWFErrorKind::Damaged);
  // The messages of PNG and GIF data have always named the tag, those of
  // JPEG data not.
  if (KindOfImageData(JPEGData) != TImageKind::JPEG)
    return NamingTheTag(*this, [&] { return DecodeImageData(JPEGData); });
  return DecodeImageData(JPEGData);
}

void TSWFTagDefineBitsJPEG2::ReplaceFromBitmap(const TBitmap& bitmap)
{
  Parse();
  if (ImageSize <= 0)
    throw ESWFError(NoJPEGImageMessage, TSWFErrorKind::Damaged);
  // An empty picture would leave a body without an image, which could never
  // be given a picture again.
  if (bitmap.Width() == 0 || bitmap.Height() == 0)
    throw ESWFError("Invalid image dimensions");
  TJPEGImage jpeg;
  jpeg.Assign(bitmap);
  TMemoryStream stream;
  stream.WriteWord(CharacterID);
  // The end and start markers that players have always accepted in front of
  // the stream; bodies read back with ImageOffset 4.
  const uint8_t markers[4] = {0xFF, 0xD9, 0xFF, 0xD8};
  stream.Write(markers, sizeof markers);
  jpeg.SaveToStream(stream);
  SetDataFromStream(stream);
  Parse();  // the views must not point into the old body
}

// --- Picture files ---------------------------------------------------------

std::unique_ptr<TBitmap> LoadBitmapFromFile(const std::string& fileName)
{
  std::optional<TAlphaBitmap> picture = ReadNewPicture(fileName, TNoPicture::Quiet);
  // The window takes the colours as they are; alpha is dropped.
  return picture ? std::make_unique<TBitmap>(picture->TakeColors()) : nullptr;
}
