#include "movie/PictureReplacement.h"

#include "base/SWFErrors.h"
#include "base/ZLib.h"
#include "movie/ImageData.h"
#include "movie/LosslessPixels.h"
#include "movie/PictureTags.h"
#include "movie/SWFBitmaps.h"
#include "pictures/ColorQuantizer.h"
#include "pictures/JPEGImage.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint8_t Opaque = 255;
// Below this a pixel counts as transparent where alpha cannot be kept whole.
constexpr uint8_t HalfOpaque = 128;

TPictureTagKind ReplaceableKind(const TSWfTag& tag)
{
  const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag);
  if (!kind || !IsReplaceablePicture(tag))
    throw tag.TagError("its picture cannot be replaced: only DefineBitsLossless, DefineBitsLossless2, "
                       "DefineBitsJPEG2 and DefineBitsJPEG3 pictures can",
                       TSWFErrorKind::Unsupported);
  return *kind;
}

// Every picture tag begins with its character id; a body too damaged to
// draw may still be given a new picture.
uint16_t CharacterIDOf(const TSWfTag& tag)
{
  return tag.BodyReader().ReadWord();
}

void RequireLosslessSize(const TSWfTag& tag, const TAlphaBitmap& picture)
{
  if (picture.Width() == 0 || picture.Height() == 0)
    throw ESWFError("Invalid image dimensions");
  RequireLosslessSides(tag, picture.Width(), picture.Height());
}

// The picture's alpha and its colours as DefineBitsLossless2 and
// DefineBitsJPEG3 hold them: premultiplied.
struct TPremultiplied {
  const TAlphaBitmap& Picture;

  uint8_t Channel(uint8_t color, uint8_t alpha) const
  {
    return Picture.Form() == TAlphaForm::Straight ? Premultiply(color, alpha) : color;
  }
};

void InstallBody(TSWfTag& tag, const std::vector<uint8_t>& body)
{
  tag.SetBody(body);
  tag.Parse();  // fields of the tag's class must not describe the old body
}

void WriteLosslessHead(TMemoryStream& body, uint16_t id, uint8_t format, const TAlphaBitmap& picture)
{
  body.WriteWord(id);
  body.WriteByte(format);
  body.WriteWord(static_cast<uint16_t>(picture.Width()));
  body.WriteWord(static_cast<uint16_t>(picture.Height()));
}

// --- Format 5 ----------------------------------------------------------------

// One row of alpha (or, without it, the unused byte 255), red, green, blue.
void TrueColourRow(const TAlphaBitmap& picture, int y, bool alphaKept, uint8_t* out)
{
  const uint8_t* color = picture.ScanLine(y);
  const size_t width = static_cast<size_t>(picture.Width());
  if (!alphaKept) {
    for (size_t x = 0; x < width; ++x, color += 3, out += 4) {
      out[0] = Opaque;
      std::copy_n(color, 3, out + 1);
    }
    return;
  }
  const TPremultiplied premultiplied{picture};
  const uint8_t* alpha = picture.AlphaLine(y);
  for (size_t x = 0; x < width; ++x, color += 3, out += 4) {
    out[0] = alpha[x];
    for (int c = 0; c < 3; ++c)
      out[1 + c] = premultiplied.Channel(color[c], alpha[x]);
  }
}

// The published layout: the zlib stream follows the height directly. Rows
// are made a few at a time as zlib takes them, never all at once.
void ReplaceInTrueColour(TSWfTag& tag, const TAlphaBitmap& picture, bool withAlpha)
{
  RequireLosslessSize(tag, picture);
  const bool alphaKept = withAlpha && picture.HasAlpha();
  const size_t rowBytes = static_cast<size_t>(picture.Width()) * 4;
  const size_t rowsAPiece = std::max<size_t>(1, (size_t{256} << 10) / rowBytes);
  TMemoryStream head;
  WriteLosslessHead(head, CharacterIDOf(tag), TrueColourFormat, picture);
  std::vector<uint8_t> body = head.TakeBytes();
  ZCompressPieces(rowBytes * static_cast<size_t>(picture.Height()), rowBytes * rowsAPiece,
                  [&](size_t offset, std::span<uint8_t> piece) {
                    const int first = static_cast<int>(offset / rowBytes);
                    for (size_t row = 0; row * rowBytes < piece.size(); ++row)
                      TrueColourRow(picture, first + static_cast<int>(row), alphaKept,
                                    piece.data() + row * rowBytes);
                  },
                  body);
  InstallBody(tag, body);
}

// --- Format 3 with alpha -----------------------------------------------------

// A colour table of red, green, blue, alpha entries (colours premultiplied)
// and one index per pixel, row by row.
struct TRGBATable {
  std::vector<uint32_t> Entries;  // red in bits 0-7 ... alpha in bits 24-31
  std::vector<uint8_t> Indices;
};

uint32_t EntryOf(const TPremultiplied& premultiplied, const uint8_t* color, uint8_t alpha)
{
  uint32_t entry = uint32_t{alpha} << 24;
  for (int c = 0; c < 3; ++c)
    entry |= uint32_t{premultiplied.Channel(color[c], alpha)} << (8 * c);
  return entry;
}

// Every pixel keeps its colour and alpha, when there are at most 256 pairs.
// Transparent pixels share the one entry of transparent black.
std::optional<TRGBATable> ExactTable(const TAlphaBitmap& picture)
{
  const TPremultiplied premultiplied{picture};
  TRGBATable table;
  std::unordered_map<uint32_t, uint8_t> indexOf;
  for (int y = 0; y < picture.Height(); ++y) {
    const uint8_t* color = picture.ScanLine(y);
    const uint8_t* alpha = picture.AlphaLine(y);
    for (int x = 0; x < picture.Width(); ++x, color += 3) {
      const uint32_t entry = alpha[x] == 0 ? 0 : EntryOf(premultiplied, color, alpha[x]);
      const auto [where, isNew] = indexOf.try_emplace(entry, static_cast<uint8_t>(table.Entries.size()));
      if (isNew) {
        if (table.Entries.size() == MaxPaletteColors)
          return std::nullopt;
        table.Entries.push_back(entry);
      }
      table.Indices.push_back(where->second);
    }
  }
  return table;
}

// Pixels of alpha below 128 take the last entry, transparent black; the
// others are reduced to at most 255 opaque colours.
TRGBATable ReducedTable(const TAlphaBitmap& picture)
{
  std::vector<uint8_t> shown;
  for (int y = 0; y < picture.Height(); ++y) {
    const uint8_t* alpha = picture.AlphaLine(y);
    for (int x = 0; x < picture.Width(); ++x)
      shown.push_back(alpha[x] >= HalfOpaque);
  }
  TIndexedImage image = QuantizeToPalette(Straightened(picture).Colors(), shown, MaxPaletteColors - 1);
  TRGBATable table;
  for (TColor color : image.Palette)
    table.Entries.push_back(color | uint32_t{Opaque} << 24);
  const auto transparent = static_cast<uint8_t>(table.Entries.size());
  table.Entries.push_back(0);
  table.Indices = std::move(image.Indices);
  for (size_t i = 0; i < shown.size(); ++i)
    if (!shown[i])
      table.Indices[i] = transparent;
  return table;
}

// The colour table, then the index rows padded to 4 bytes: what the zlib
// stream of format 3 holds.
std::vector<uint8_t> ColorMappedBlock(const TRGBATable& table, int width, int height)
{
  TLosslessLayout layout;
  layout.Width = width;
  layout.Height = height;
  const size_t rowBytes = LosslessRowBytes(layout);
  const size_t tableBytes = table.Entries.size() * 4;
  std::vector<uint8_t> block(tableBytes + rowBytes * static_cast<size_t>(height));
  for (size_t i = 0; i < table.Entries.size(); ++i)
    for (size_t c = 0; c < 4; ++c)
      block[4 * i + c] = static_cast<uint8_t>(table.Entries[i] >> (8 * c));
  for (size_t y = 0; y < static_cast<size_t>(height); ++y)
    std::copy_n(table.Indices.data() + y * static_cast<size_t>(width), width,
                block.data() + tableBytes + y * rowBytes);
  return block;
}

void ReplaceColorMappedWithAlpha(TSWfTag& tag, const TAlphaBitmap& picture)
{
  RequireLosslessSize(tag, picture);
  const uint16_t id = CharacterIDOf(tag);
  std::optional<TRGBATable> table = ExactTable(picture);
  if (!table)
    table = ReducedTable(picture);
  TMemoryStream body;
  WriteLosslessHead(body, id, ColorMappedFormat, picture);
  body.WriteByte(static_cast<uint8_t>(table->Entries.size() - 1));
  body.Write(ZCompress(ColorMappedBlock(*table, picture.Width(), picture.Height())));
  InstallBody(tag, body.Bytes());
}

// --- DefineBitsJPEG3 -----------------------------------------------------------

// CharacterID, the size of the JPEG data, the JPEG data, the alpha plane as
// one zlib stream.
void InstallJPEG3Body(TSWfTag& tag, std::span<const uint8_t> jpeg, std::span<const uint8_t> alpha)
{
  TMemoryStream body;
  body.WriteWord(CharacterIDOf(tag));
  body.WriteDWord(static_cast<uint32_t>(jpeg.size()));
  body.Write(jpeg);
  body.Write(ZCompress(alpha));
  InstallBody(tag, body.Bytes());
}

std::vector<uint8_t> AlphaPlane(const TAlphaBitmap& picture, bool keepAlpha)
{
  const size_t width = static_cast<size_t>(picture.Width());
  std::vector<uint8_t> plane(width * static_cast<size_t>(picture.Height()), Opaque);
  if (keepAlpha && picture.HasAlpha())
    for (int y = 0; y < picture.Height(); ++y)
      std::copy_n(picture.AlphaLine(y), width, plane.data() + static_cast<size_t>(y) * width);
  return plane;
}

void ReplaceJPEG3(TSWfTag& tag, const TAlphaBitmap& picture, bool keepAlpha)
{
  if (picture.Width() == 0 || picture.Height() == 0)
    throw ESWFError("Invalid image dimensions");
  const bool withAlpha = keepAlpha && picture.HasAlpha();
  TJPEGImage jpeg;
  jpeg.Assign(withAlpha ? OverBlack(picture) : picture.Colors());
  TMemoryStream data;
  jpeg.SaveToStream(data);
  InstallJPEG3Body(tag, data.Bytes(), AlphaPlane(picture, withAlpha));
}

// --- Dispatch --------------------------------------------------------------------

void Replace(TSWfTag& tag, const TAlphaBitmap& picture, const TReplaceOptions& options)
{
  const TPictureTagKind kind = ReplaceableKind(tag);
  const bool lossless = kind == TPictureTagKind::DefineBitsLossless || kind == TPictureTagKind::DefineBitsLossless2;
  const bool withAlpha = HoldsAlpha(tag);
  if (lossless && options.TrueColour)
    return ReplaceInTrueColour(tag, picture, withAlpha);
  if (lossless && withAlpha && options.KeepAlpha && picture.HasAlpha())
    return ReplaceColorMappedWithAlpha(tag, picture);
  if (kind == TPictureTagKind::DefineBitsJPEG3)
    return ReplaceJPEG3(tag, picture, options.KeepAlpha);
  dynamic_cast<TSWFAbstractBitmapTag&>(tag).ReplaceFromBitmap(picture.Colors());
}

// The JPEG data, once they have been decoded whole. Their reader's errors
// come from the data of that name.
TJPEGImage CheckedJPEG(std::span<const uint8_t> bytes, const std::string& name)
{
  TJPEGImage jpeg;
  FromFile(name, [&] { jpeg.LoadFromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end())); });
  const char* refused = jpeg.IsProgressive()       ? "is a progressive JPEG"
                        : jpeg.IsArithmeticCoded() ? "is an arithmetic-coded JPEG"
                                                   : nullptr;
  if (refused)
    throw ESWFError(Format("%s %s, which many players cannot show: store it re-encoded, or save it "
                           "as a baseline JPEG first",
                           name.c_str(), refused),
                    TSWFErrorKind::Unsupported)
        .InFile(name);
  TBitmap decoded;
  FromFile(name, [&] { jpeg.AssignTo(decoded); });
  return jpeg;
}

} // namespace

bool IsReplaceablePicture(const TSWfTag& tag)
{
  const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag);
  return kind && *kind != TPictureTagKind::DefineBits && *kind != TPictureTagKind::DefineBitsJPEG4;
}

bool HoldsAlpha(const TSWfTag& tag)
{
  const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag);
  return kind == TPictureTagKind::DefineBitsLossless2 || kind == TPictureTagKind::DefineBitsJPEG3;
}

void ReplacePicture(TSWfTag& tag, const TAlphaBitmap& picture, const TReplaceOptions& options)
{
  NamingTheTag(tag, [&] { Replace(tag, picture, options); });
}

void StoreJPEG(TSWfTag& tag, std::span<const uint8_t> jpeg, const std::string& name)
{
  NamingTheTag(tag, [&] {
    const TPictureTagKind kind = ReplaceableKind(tag);
    if (kind != TPictureTagKind::DefineBitsJPEG2 && kind != TPictureTagKind::DefineBitsJPEG3)
      throw tag.TagError("JPEG data are stored as they are only in DefineBitsJPEG2 and DefineBitsJPEG3 tags",
                         TSWFErrorKind::Unsupported);
    const TJPEGImage checked = CheckedJPEG(jpeg, name);
    if (kind == TPictureTagKind::DefineBitsJPEG3) {
      const size_t pixels = static_cast<size_t>(checked.Width()) * static_cast<size_t>(checked.Height());
      InstallJPEG3Body(tag, jpeg, std::vector<uint8_t>(pixels, Opaque));
      return;
    }
    TMemoryStream body;
    body.WriteWord(CharacterIDOf(tag));
    body.Write(jpeg);
    InstallBody(tag, body.Bytes());
  });
}
