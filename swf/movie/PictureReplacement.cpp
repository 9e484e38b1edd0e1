#include "movie/PictureReplacement.h"

#include "base/SWFErrors.h"
#include "base/ZLib.h"
#include "movie/ImageData.h"
#include "movie/LosslessPixels.h"
#include "movie/PictureBodies.h"
#include "movie/PictureTags.h"
#include "pictures/ColorQuantizer.h"
#include "pictures/JPEGImage.h"
#include "pictures/JPEGStream.h"
#include "pictures/PictureFiles.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint8_t Opaque = 255;
// Below this a pixel counts as transparent where alpha cannot be kept whole.
constexpr uint8_t HalfOpaque = 128;
constexpr size_t RGBEntrySize = 3;
constexpr size_t RGBAEntrySize = 4;
constexpr int MaxSide = std::numeric_limits<uint16_t>::max();

TPictureTagKind ReplaceableKind(const TSWfTag& tag)
{
  const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag);
  if (!kind || !IsReplaceablePicture(tag))
    throw tag.TagError("its picture cannot be replaced: only DefineBitsLossless, DefineBitsLossless2, "
                       "DefineBitsJPEG2, DefineBitsJPEG3 and DefineBitsJPEG4 pictures can",
                       TSWFErrorKind::Unsupported);
  return *kind;
}

bool IsLossless(TPictureTagKind kind)
{
  return kind == TPictureTagKind::DefineBitsLossless || kind == TPictureTagKind::DefineBitsLossless2;
}

// The two tags that hold JPEG data beside an alpha plane.
bool HasAlphaPlane(std::optional<TPictureTagKind> kind)
{
  return kind == TPictureTagKind::DefineBitsJPEG3 || kind == TPictureTagKind::DefineBitsJPEG4;
}

// The id alone: a body too damaged to draw may still be given a new picture.
uint16_t CharacterIdOf(const TSWfTag& tag)
{
  TSWFStreamReader body = tag.BodyReader();
  return ReadCharacterId(body);
}

// Raises, naming the tag, for a picture wider or higher than the 16-bit
// fields of the lossless tags can hold.
void RequireLosslessSides(const TSWfTag& tag, int width, int height)
{
  if (width > MaxSide || height > MaxSide)
    throw tag.TagError(Format("a picture of %d x %d pixels is too large: width and height are stored "
                              "in 16 bits (at most %d)",
                              width, height, MaxSide),
                       TSWFErrorKind::TooLarge);
}

void RequireLosslessSize(const TSWfTag& tag, const TAlphaBitmap& picture)
{
  if (picture.Width() == 0 || picture.Height() == 0)
    throw ESWFError("Invalid image dimensions");
  RequireLosslessSides(tag, picture.Width(), picture.Height());
}

// The fixed fields of a lossless body for a picture of this size.
TLosslessBody LosslessFields(uint16_t id, uint8_t format, int width, int height)
{
  TLosslessBody fields;
  fields.CharacterID = id;
  fields.Format = format;
  fields.Width = static_cast<uint16_t>(width);
  fields.Height = static_cast<uint16_t>(height);
  return fields;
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

// --- Format 3 ----------------------------------------------------------------

// A colour table and one index per pixel, row by row: what format 3 stores.
struct TColorTable {
  std::vector<uint32_t> Entries;  // red in bits 0-7 ... alpha in bits 24-31
  std::vector<uint8_t> Indices;
};

// The colour table, then the index rows padded to 4 bytes: what the zlib
// stream of format 3 holds. entrySize is 3 (red, green, blue) or 4 (and
// alpha).
std::vector<uint8_t> ColorMappedBlock(const TColorTable& table, int width, int height, size_t entrySize)
{
  TLosslessLayout layout;
  layout.Width = width;
  layout.Height = height;
  const size_t rowBytes = LosslessRowBytes(layout);
  const size_t tableBytes = table.Entries.size() * entrySize;
  std::vector<uint8_t> block(tableBytes + rowBytes * static_cast<size_t>(height));
  for (size_t i = 0; i < table.Entries.size(); ++i)
    for (size_t c = 0; c < entrySize; ++c)
      block[entrySize * i + c] = static_cast<uint8_t>(table.Entries[i] >> (8 * c));
  for (size_t y = 0; y < static_cast<size_t>(height); ++y)
    std::copy_n(table.Indices.data() + y * static_cast<size_t>(width), width,
                block.data() + tableBytes + y * rowBytes);
  return block;
}

// The one writer of colour-mapped bodies.
std::vector<uint8_t> ColorMappedBody(uint16_t id, int width, int height, const TColorTable& table,
                                     size_t entrySize)
{
  TLosslessBody fields = LosslessFields(id, ColorMappedFormat, width, height);
  fields.ColorTableSize = static_cast<uint8_t>(table.Entries.size() - 1);
  const std::vector<uint8_t> stream = ZCompress(ColorMappedBlock(table, width, height, entrySize));
  fields.ZLibData = stream;
  return EncodeLosslessBody(fields);
}

// The reduced picture's palette in the order in which a scan column by
// column, each column from the top, first meets the colours: the table a
// linear search of the reduced picture would build, found without
// searching per pixel. Every entry is opaque.
TColorTable ColumnOrderTable(TIndexedImage image)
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
  std::array<uint8_t, 256> positionOf{};
  for (uint8_t entry : used) {
    positionOf[entry] = static_cast<uint8_t>(table.Entries.size());
    table.Entries.push_back(image.Palette[entry] | uint32_t{Opaque} << 24);
  }
  for (uint8_t& paletteIndex : image.Indices)
    paletteIndex = positionOf[paletteIndex];
  table.Indices = std::move(image.Indices);
  return table;
}

uint32_t EntryOf(const TPremultiplied& premultiplied, const uint8_t* color, uint8_t alpha)
{
  uint32_t entry = uint32_t{alpha} << 24;
  for (int c = 0; c < 3; ++c)
    entry |= uint32_t{premultiplied.Channel(color[c], alpha)} << (8 * c);
  return entry;
}

// Every pixel keeps its colour and alpha, when there are at most 256 pairs.
// Transparent pixels share the one entry of transparent black.
std::optional<TColorTable> ExactTable(const TAlphaBitmap& picture)
{
  const TPremultiplied premultiplied{picture};
  TColorTable table;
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
TColorTable ReducedTable(const TAlphaBitmap& picture)
{
  std::vector<uint8_t> shown;
  for (int y = 0; y < picture.Height(); ++y) {
    const uint8_t* alpha = picture.AlphaLine(y);
    for (int x = 0; x < picture.Width(); ++x)
      shown.push_back(alpha[x] >= HalfOpaque);
  }
  TIndexedImage image = QuantizeToPalette(Straightened(picture).Colors(), shown, MaxPaletteColors - 1);
  TColorTable table;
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

std::vector<uint8_t> ColorMappedWithAlphaBody(const TSWfTag& tag, const TAlphaBitmap& picture)
{
  RequireLosslessSize(tag, picture);
  const uint16_t id = CharacterIdOf(tag);
  std::optional<TColorTable> table = ExactTable(picture);
  if (!table)
    table = ReducedTable(picture);
  return ColorMappedBody(id, picture.Width(), picture.Height(), *table, RGBAEntrySize);
}

// The window's: the body must be one it reads, of any format.
std::vector<uint8_t> WindowLosslessBody(const TSWfTag& tag, const TBitmap& bitmap)
{
  const uint16_t id = ParseLosslessBody(tag).CharacterID;
  RequireLosslessSides(tag, bitmap.Width(), bitmap.Height());
  const TColorTable table = ColumnOrderTable(QuantizeToPalette(bitmap));
  const size_t entrySize = tag.TagCode == TagCode::DefineBitsLossless2 ? RGBAEntrySize : RGBEntrySize;
  return ColorMappedBody(id, bitmap.Width(), bitmap.Height(), table, entrySize);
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

// Rows are made a few at a time as zlib takes them, never all at once.
std::vector<uint8_t> TrueColourBody(const TSWfTag& tag, const TAlphaBitmap& picture, bool withAlpha)
{
  RequireLosslessSize(tag, picture);
  const bool alphaKept = withAlpha && picture.HasAlpha();
  const size_t rowBytes = static_cast<size_t>(picture.Width()) * 4;
  const size_t rowsAPiece = std::max<size_t>(1, (size_t{256} << 10) / rowBytes);
  TLosslessBody fields = LosslessFields(CharacterIdOf(tag), TrueColourFormat, picture.Width(), picture.Height());
  std::vector<uint8_t> stream;
  ZCompressPieces(rowBytes * static_cast<size_t>(picture.Height()), rowBytes * rowsAPiece,
                  [&](size_t offset, std::span<uint8_t> piece) {
                    const int first = static_cast<int>(offset / rowBytes);
                    for (size_t row = 0; row * rowBytes < piece.size(); ++row)
                      TrueColourRow(picture, first + static_cast<int>(row), alphaKept,
                                    piece.data() + row * rowBytes);
                  },
                  stream);
  fields.ZLibData = stream;
  return EncodeLosslessBody(fields);
}

// --- The JPEG family ---------------------------------------------------------------

// An empty picture would leave a body without an image, which could never
// be given a picture again.
void RequirePixels(int width, int height)
{
  if (width == 0 || height == 0)
    throw ESWFError("Invalid image dimensions");
}

std::vector<uint8_t> JPEGData(const TBitmap& bitmap)
{
  TJPEGImage jpeg;
  jpeg.Assign(bitmap);
  TMemoryStream data;
  jpeg.SaveToStream(data);
  return data.TakeBytes();
}

// The window's: the body must hold an image, and keeps its character id.
std::vector<uint8_t> WindowJPEG2Body(const TSWfTag& tag, const TBitmap& bitmap)
{
  TJPEGFamilyBody fields = ParseJPEGFamilyBody(tag);
  if (KindOfImageData(fields.ImageData) == TImageKind::JPEG)
    JPEGStreamOf(fields.ImageData);  // raises for data without a JPEG image
  RequirePixels(bitmap.Width(), bitmap.Height());
  // The end and start markers that players have always accepted in front of
  // the stream.
  std::vector<uint8_t> image = {0xFF, 0xD9, 0xFF, 0xD8};
  const std::vector<uint8_t> jpeg = JPEGData(bitmap);
  image.insert(image.end(), jpeg.begin(), jpeg.end());
  fields.ImageData = image;
  return EncodeJPEGFamilyBody(TagCode::DefineBitsJPEG2, fields);
}

// The alpha plane of a DefineBitsJPEG3 or DefineBitsJPEG4 tag when it is
// whole and fits a picture of width x height; none otherwise (another kind,
// another size, a damaged stream).
std::optional<std::vector<uint8_t>> FittingAlphaPlane(const TSWfTag& tag, int width, int height)
{
  if (!HasAlphaPlane(PictureTagKindOf(tag)))
    return std::nullopt;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  try {
    const TJPEGFamilyBody fields = ParseJPEGFamilyBody(tag);
    if (fields.AlphaData.empty())
      return std::nullopt;
    TInflated plane = ZDecompress(fields.AlphaData, pixels);
    if (plane.TotalSize != pixels)
      return std::nullopt;
    return std::move(plane.Bytes);
  } catch (const ESWFError&) {
    return std::nullopt;
  }
}

// The fields a new picture keeps of a JPEG-family body: the character id
// and the deblocking value of DefineBitsJPEG4, which its author chose for
// the movie rather than for one picture. A body too damaged to read keeps
// its id alone.
TJPEGFamilyBody KeptJPEGFamilyFields(const TSWfTag& tag)
{
  TJPEGFamilyBody fields;
  const TOrError<TJPEGFamilyBody> old = TryParseJPEGFamilyBody(tag);
  fields.CharacterID = old.Ok() ? old.Value().CharacterID : CharacterIdOf(tag);
  fields.Deblocking = old.Ok() ? old.Value().Deblocking : 0;
  return fields;
}

// The JPEG data and the alpha plane as one zlib stream.
std::vector<uint8_t> JPEG3Body(const TSWfTag& tag, std::span<const uint8_t> jpeg, std::span<const uint8_t> alpha)
{
  TJPEGFamilyBody fields = KeptJPEGFamilyFields(tag);
  fields.ImageData = jpeg;
  const std::vector<uint8_t> stream = ZCompress(alpha);
  fields.AlphaData = stream;
  return EncodeJPEGFamilyBody(tag.TagCode, fields);
}

// PNG data, which carry their own alpha: no alpha plane beside them.
std::vector<uint8_t> PNGBody(const TSWfTag& tag, const TAlphaBitmap& picture)
{
  RequirePixels(picture.Width(), picture.Height());
  TJPEGFamilyBody fields = KeptJPEGFamilyFields(tag);
  const std::vector<uint8_t> png = EncodePicture(picture, TPictureFileFormat::PNG);
  fields.ImageData = png;
  return EncodeJPEGFamilyBody(tag.TagCode, fields);
}

// Whether the tag's picture is PNG or GIF data: exact colours, chosen over
// the size of JPEG data.
bool HoldsLosslessData(const TSWfTag& tag)
{
  const TOrError<TJPEGFamilyBody> body = TryParseJPEGFamilyBody(tag);
  return body.Ok() && KindOfImageData(body.Value().ImageData) != TImageKind::JPEG;
}

bool MayHoldPNGData(uint8_t movieVersion)
{
  return movieVersion >= FirstVersionWithPNGData;
}

bool TakesPNGData(const TSWfTag& tag, uint8_t movieVersion, const TAlphaBitmap& picture,
                  const TReplaceOptions& options)
{
  if (!options.KeepAlpha || !MayHoldPNGData(movieVersion) || !HasTranslucentPixels(picture))
    return false;
  const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag);
  return kind == TPictureTagKind::DefineBitsJPEG2 || (HasAlphaPlane(kind) && HoldsLosslessData(tag));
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

std::vector<uint8_t> JPEG3PictureBody(const TSWfTag& tag, const TAlphaBitmap& picture, bool keepAlpha)
{
  RequirePixels(picture.Width(), picture.Height());
  // A picture without alpha of its own takes the tag's transparency when
  // asked to keep alpha: new colours, the same shape on screen.
  if (keepAlpha && !picture.HasAlpha())
    if (std::optional<std::vector<uint8_t>> plane = FittingAlphaPlane(tag, picture.Width(), picture.Height())) {
      TAlphaBitmap withTagAlpha = picture;
      withTagAlpha.SetAlpha(std::move(*plane), TAlphaForm::Straight);
      return JPEG3Body(tag, JPEGData(OverBlack(withTagAlpha)), AlphaPlane(withTagAlpha, true));
    }
  const bool withAlpha = keepAlpha && picture.HasAlpha();
  return JPEG3Body(tag, JPEGData(withAlpha ? OverBlack(picture) : picture.Colors()),
                   AlphaPlane(picture, withAlpha));
}

// The JPEG data, once they have been decoded whole, read as picture files
// are (a stream behind FF D9 FF D8 mended, as the movie's reader will mend
// it). Their reader's errors come from the data of that name.
TJPEGImage CheckedJPEG(std::span<const uint8_t> bytes, const std::string& name)
{
  TJPEGImage jpeg;
  const TJPEGStream stream = JPEGFileStream(bytes);
  FromFile(name, [&] { jpeg.LoadFromBytes(std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().end())); });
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

void RequireJPEGStore(const TSWfTag& tag)
{
  ReplaceableKind(tag);
  if (!StoresJPEGData(tag))
    throw tag.TagError("JPEG data are stored as they are only in DefineBitsJPEG2, DefineBitsJPEG3 and "
                       "DefineBitsJPEG4 tags",
                       TSWFErrorKind::Unsupported);
}

// The body for JPEG data that CheckedJPEG found sound.
std::vector<uint8_t> StoredJPEGBody(const TSWfTag& tag, std::span<const uint8_t> jpeg, const TJPEGImage& checked,
                                    bool keepAlpha)
{
  const TPictureTagKind kind = ReplaceableKind(tag);
  if (keepAlpha && FittingAlphaPlane(tag, checked.Width(), checked.Height())) {
    // The tag's alpha stream stays byte for byte; only the colours change.
    TJPEGFamilyBody fields = ParseJPEGFamilyBody(tag);
    fields.ImageData = jpeg;
    return EncodeJPEGFamilyBody(tag.TagCode, fields);
  }
  if (HasAlphaPlane(kind)) {
    const size_t pixels = static_cast<size_t>(checked.Width()) * static_cast<size_t>(checked.Height());
    return JPEG3Body(tag, jpeg, std::vector<uint8_t>(pixels, Opaque));
  }
  TJPEGFamilyBody fields;
  fields.CharacterID = CharacterIdOf(tag);
  fields.ImageData = jpeg;
  return EncodeJPEGFamilyBody(TagCode::DefineBitsJPEG2, fields);
}

// --- Dispatch --------------------------------------------------------------------

const TSWfTag& RecordAt(const TSWFParser& movie, size_t index)
{
  if (index >= movie.Tags().size())
    throw ESWFError(Format("the movie has no record %zu", index));
  return movie.Tags()[index];
}

std::vector<uint8_t> NewBody(const TSWfTag& tag, uint8_t movieVersion, const TAlphaBitmap& picture,
                             const TReplaceOptions& options)
{
  const TPictureTagKind kind = ReplaceableKind(tag);
  const bool withAlpha = HoldsAlpha(tag);
  if (IsLossless(kind) && options.TrueColour)
    return TrueColourBody(tag, picture, withAlpha);
  if (IsLossless(kind) && withAlpha && options.KeepAlpha && picture.HasAlpha())
    return ColorMappedWithAlphaBody(tag, picture);
  if (TakesPNGData(tag, movieVersion, picture, options))
    return PNGBody(tag, picture);
  if (HasAlphaPlane(kind))
    return JPEG3PictureBody(tag, picture, options.KeepAlpha);
  return WindowPictureBody(tag, picture.Colors());
}

// Why translucent pixels go opaque, when they do.
std::optional<TReplacementNote> AlphaDroppedNote(const TSWfTag& tag, uint8_t movieVersion,
                                                 const TAlphaBitmap& picture, const TReplaceOptions& options)
{
  const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag);
  const bool lossless = kind && IsLossless(*kind);
  const bool alphaKept = (HoldsAlpha(tag) && (options.KeepAlpha || (options.TrueColour && lossless))) ||
                         TakesPNGData(tag, movieVersion, picture, options);
  if (alphaKept || !HasTranslucentPixels(picture))
    return std::nullopt;
  if (HoldsAlpha(tag))
    return TReplacementNote::AlphaDroppedKeepable;
  if (lossless)
    return TReplacementNote::AlphaDroppedNotHeld;
  return MayHoldPNGData(movieVersion) ? TReplacementNote::AlphaDroppedKeepable
                                      : TReplacementNote::AlphaDroppedBeforeVersion8;
}

} // namespace

std::vector<uint8_t> WindowPictureBody(const TSWfTag& tag, const TBitmap& bitmap)
{
  const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag);
  if (kind && IsLossless(*kind))
    return WindowLosslessBody(tag, bitmap);
  if (kind == TPictureTagKind::DefineBitsJPEG2)
    return WindowJPEG2Body(tag, bitmap);
  throw tag.TagError("the window gives no new pictures to this tag", TSWFErrorKind::Unsupported);
}

bool IsReplaceablePicture(const TSWfTag& tag)
{
  const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag);
  return kind && *kind != TPictureTagKind::DefineBits;
}

bool HoldsAlpha(const TSWfTag& tag)
{
  const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag);
  return kind == TPictureTagKind::DefineBitsLossless2 || HasAlphaPlane(kind);
}

bool StoresJPEGData(const TSWfTag& tag)
{
  const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag);
  return kind == TPictureTagKind::DefineBitsJPEG2 || HasAlphaPlane(kind);
}

bool StoredAsPNG(const TSWFParser& movie, size_t index, const TAlphaBitmap& picture, const TReplaceOptions& options)
{
  return TakesPNGData(RecordAt(movie, index), movie.Version(), picture, options);
}

std::vector<TReplacementNote> ReplacementNotes(const TSWFParser& movie, size_t index, const TAlphaBitmap& picture,
                                               const TReplaceOptions& options)
{
  const TSWfTag& tag = RecordAt(movie, index);
  std::vector<TReplacementNote> notes;
  const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag);
  if (options.TrueColour && !(kind && IsLossless(*kind)))
    notes.push_back(TReplacementNote::TrueColourNotLossless);
  if (const std::optional<TReplacementNote> dropped = AlphaDroppedNote(tag, movie.Version(), picture, options))
    notes.push_back(*dropped);
  if (!picture.HasAlpha())
    if (const std::optional<TReplacementNote> note =
            AlphaPlaneNote(tag, picture.Width(), picture.Height(), options.KeepAlpha))
      notes.push_back(*note);
  return notes;
}

std::optional<TReplacementNote> AlphaPlaneNote(const TSWfTag& tag, int width, int height, bool keepAlpha)
{
  const std::optional<std::vector<uint8_t>> plane = FittingAlphaPlane(tag, width, height);
  if (!plane)
    return std::nullopt;
  if (keepAlpha)
    return TReplacementNote::AlphaPlaneKept;
  if (std::any_of(plane->begin(), plane->end(), [](uint8_t a) { return a != Opaque; }))
    return TReplacementNote::AlphaPlaneDroppedKeepable;
  return std::nullopt;
}

std::optional<TReplacementNote> StoredJPEGNote(const TSWfTag& tag, std::span<const uint8_t> jpeg, bool keepAlpha)
{
  // JPEG data whose size cannot be read earn no note: storing them says why.
  const TOrError<TImageHeader> header = TryReadImageDataHeader(jpeg);
  if (!header.Ok())
    return std::nullopt;
  return AlphaPlaneNote(tag, header.Value().Width, header.Value().Height, keepAlpha);
}

std::vector<uint8_t> ReplacementBody(const TSWFParser& movie, size_t index, const TAlphaBitmap& picture,
                                     const TReplaceOptions& options)
{
  const TSWfTag& tag = RecordAt(movie, index);
  return NamingTheTag(tag, [&] { return NewBody(tag, movie.Version(), picture, options); });
}

void ReplacePicture(TSWFParser& movie, size_t index, const TAlphaBitmap& picture, const TReplaceOptions& options)
{
  const TSWfTag& tag = RecordAt(movie, index);
  NamingTheTag(tag, [&] { movie.SetBody(index, NewBody(tag, movie.Version(), picture, options)); });
}

void StoreJPEG(TSWFParser& movie, size_t index, std::span<const uint8_t> jpeg, const std::string& name,
               bool keepAlpha)
{
  const TSWfTag& tag = RecordAt(movie, index);
  NamingTheTag(tag, [&] { RequireJPEGStore(tag); });
  // What is wrong with the file is told as the file's, not the tag's.
  const TJPEGImage checked = CheckedJPEG(jpeg, name);
  NamingTheTag(tag, [&] { movie.SetBody(index, StoredJPEGBody(tag, jpeg, checked, keepAlpha)); });
}
