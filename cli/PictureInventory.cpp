/*
 * Builds one JSON record for each picture tag of a loaded movie, along with the two content hashes
 * those records carry. PictureRecords first gives every tag's code and bytes to FindPictureUses
 * and indexes the resulting uses by record index. It then walks the tags in file order and passes
 * each picture tag, with its use or null, to PictureRecord. PictureRecord reads the header and
 * draws the picture inside one try, so a failure still yields a record, ending in error fields.
 * Hashes, users and findings are added whether or not drawing worked: DataSha256 hashes the stored
 * bytes and PixelsSha256 the drawn pixels.
 */
#include "PictureInventory.h"

#include "base/SWFErrors.h"
#include "base/ZLib.h"
#include "Json.h"
#include "MovieFacts.h"
#include "movie/PictureBodies.h"
#include "movie/PictureTags.h"
#include "movie/PictureUses.h"
#include "movie/SWFTagCodes.h"
#include "PictureFindings.h"
#include "Sha256.h"

#include <map>

namespace {

// With a null use both arrays are still written, empty, so every record has the same shape.
std::string UsersJson(const TPictureUse* use)
{
  std::vector<std::string> shapes;
  std::vector<std::string> names;
  if (use) {
    for (const TShapeUse& shape : use->Shapes)
      shapes.push_back(TJsonObject()
                           .AddNumber("tagIndex", static_cast<int64_t>(shape.RecordIndex))
                           .AddNumber("characterId", shape.ShapeId)
                           .AddString("kind", ShapeTagName(shape.Tag))
                           .Text());
    for (const TPictureName& name : use->Names)
      names.push_back(TJsonObject()
                          .AddNumber("tagIndex", static_cast<int64_t>(name.RecordIndex))
                          .AddString("source", name.Source == TNameSource::SymbolClass ? "SymbolClass" : "ExportAssets")
                          .AddString("name", name.Name)
                          .Text());
  }
  return TJsonObject().AddJson("shapes", JsonArray(shapes)).AddJson("names", JsonArray(names)).Text();
}

std::string FindingsJson(const std::vector<TPictureFinding>& findings)
{
  std::vector<std::string> items;
  for (const TPictureFinding& finding : findings)
    items.push_back(TJsonObject()
                        .AddString("check", finding.Name)
                        .AddString("level", FindingLevelName(finding.Level))
                        .AddString("text", finding.Text)
                        .Text());
  return JsonArray(items);
}

// Any std::exception from the hash becomes JSON null, so one damaged body costs only this field,
// not the whole record.
std::string HashOrNull(const std::function<std::string()>& hash)
{
  try {
    return JsonString(hash());
  } catch (const std::exception&) {
    return "null";
  }
}

std::string PictureRecord(const std::string& path, const TSWfTag& tag, TPictureTagKind kind,
                          const TSWFParser& movie, const TPictureUse* use, const TMemoryLimits& limits)
{
  TJsonObject record;
  record.AddNumber("schema", JsonSchema)
      .AddString("path", path)
      .AddNumber("tagIndex", tag.Index)
      .AddString("kind", PictureTagKindName(kind));
  // drawn stays empty when the header read or the drawing throws; then pixelsSha256 is null and
  // the findings get nullptr instead of a bitmap.
  std::optional<TAlphaBitmap> drawn;
  std::optional<ESWFError> failure;
  try {
    const TPictureHeader header = ReadPictureHeader(tag, movie);
    record.AddNumber("characterId", header.CharacterID)
        .AddString("format", PictureFormatName(header.Format))
        .AddNumber("width", header.Width)
        .AddNumber("height", header.Height)
        .AddBool("alpha", header.HasAlpha);
    // The header fields are added before drawing, so a picture that fails only to draw keeps
    // characterId, format and size; one whose header fails has none of them.
    drawn = DrawPicture(tag, movie, limits);
  } catch (const std::exception& error) {
    failure = ErrorOf(error);
  }
  // The data hash is tried on its own, so a tag that does not draw can still carry one.
  record.AddJson("dataSha256", HashOrNull([&] { return DataSha256(tag, movie); }))
      .AddJson("pixelsSha256", drawn ? JsonString(PixelsSha256(*drawn)) : "null")
      .AddJson("users", UsersJson(use))
      .AddJson("findings", FindingsJson(FindPictureFaults(tag, movie, drawn ? &*drawn : nullptr)));
  if (failure)
    record.AddString("error", failure->what()).AddString("errorKind", ErrorKindName(failure->Kind()));
  return record.Text();
}

} // namespace

// Each row is hashed as four bytes per pixel, with alpha 255 where there is no alpha plane: a 2 x
// 1 picture without alpha gives one 8-byte row r,g,b,255,r,g,b,255, the same bytes as that picture
// with an all-255 alpha plane.
std::string PixelsSha256(const TAlphaBitmap& stored)
{
  const TAlphaBitmap picture = Straightened(stored);
  TSha256 hash;
  // One row buffer is reused for every line; the width is widened to size_t before multiplying by
  // 4.
  std::vector<uint8_t> row(static_cast<size_t>(picture.Width()) * 4);
  for (int y = 0; y < picture.Height(); ++y) {
    const uint8_t* colours = picture.ScanLine(y);
    const uint8_t* alpha = picture.HasAlpha() ? picture.AlphaLine(y) : nullptr;
    for (int x = 0; x < picture.Width(); ++x) {
      row[4 * x] = colours[3 * x];
      row[4 * x + 1] = colours[3 * x + 1];
      row[4 * x + 2] = colours[3 * x + 2];
      row[4 * x + 3] = alpha ? alpha[x] : 255;
    }
    hash.Add(row);
  }
  return hash.HexDigest();
}

std::string DataSha256(const TSWfTag& tag, const TSWFParser& movie)
{
  TSha256 hash;
  if (IsJPEGFamilyCode(tag.TagCode)) {
    const TJPEGFamilyBody body = ParseJPEGFamilyBody(tag);
    // For DefineBits the JPEGTables tag found before this tag is hashed ahead of the image data,
    // so the hash covers both parts.
    if (tag.TagCode == TagCode::DefineBits)
      if (const TSWfTag* tables = movie.JPEGTablesBefore(static_cast<size_t>(tag.Index)))
        hash.Add(tables->Data());
    hash.Add(body.ImageData);
  } else {
    const TLosslessBody body = ParseLosslessBody(tag);
    // Lossless data is hashed after inflating, in pieces of 64 KiB handed to the hash as they
    // come, with no cap on the inflated total.
    ZInflateInPieces(body.ZLibData, SIZE_MAX, 64 * 1024, [&](std::span<const uint8_t> piece) { hash.Add(piece); });
  }
  return hash.HexDigest();
}

std::vector<std::string> PictureRecords(const std::string& path, const TSWFParser& movie,
                                        const TMemoryLimits& limits)
{
  // FindPictureUses is given only each tag's code and bytes, in tag order.
  std::vector<TRecordView> views;
  views.reserve(movie.Tags().size());
  for (const TSWfTag& tag : movie.Tags())
    views.push_back({tag.TagCode, tag.Data()});
  const TPictureUses uses = FindPictureUses(views);
  // emplace keeps the first use should a record index come twice.
  std::map<size_t, const TPictureUse*> useOf;
  for (const TPictureUse& use : uses.Pictures)
    useOf.emplace(use.RecordIndex, &use);

  std::vector<std::string> records;
  for (const TSWfTag& tag : movie.Tags())
    if (const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag)) {
      // A picture tag with no entry gets nullptr and so empty users arrays.
      const auto use = useOf.find(static_cast<size_t>(tag.Index));
      records.push_back(PictureRecord(path, tag, *kind, movie, use == useOf.end() ? nullptr : use->second, limits));
    }
  return records;
}
