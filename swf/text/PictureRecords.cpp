/*
 * Builds one JSON record per picture tag. PictureRecords finds the movie's picture uses once and
 * calls PictureRecord for each tag that PictureTagKindOf accepts, in tag order, and PictureLines
 * joins the records with newlines. A record first gets the fields that cannot fail, then the
 * header fields and the drawn picture inside one try, then fingerprints, users and findings. A tag
 * that fails to read therefore still gives a record, with error and errorKind last.
 * PictureLinesOfFile runs this through LinesOfMovieFile, which gives the error record for a movie
 * that does not load.
 */
#include "text/PictureRecords.h"

#include "base/SWFErrors.h"
#include "base/Sha256.h"
#include "base/ZLib.h"
#include "movie/PictureBodies.h"
#include "movie/PictureFindings.h"
#include "movie/PictureTags.h"
#include "movie/SWFTagCodes.h"
#include "text/Json.h"
#include "text/MovieRecords.h"
#include "text/PictureUsersText.h"

#include <functional>
#include <optional>

namespace {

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

// Any exception from the hash becomes JSON null, so a tag whose data cannot be read still has its
// dataSha256 field.
std::string HashOrNull(const std::function<std::string()>& hash)
{
  try {
    return JsonString(hash());
  } catch (const std::exception&) {
    return "null";
  }
}

// Every picture record has its users, empty lists for one that nothing uses.
std::string UsersJsonOrEmpty(const TMovieUsers& users, size_t tagIndex)
{
  const std::optional<std::string> json = UsersJson(users, tagIndex);
  return json ? *json : UsersJsonOf(TPictureUse{}, users);
}

std::string PictureRecord(const std::string& path, const TSWfTag& tag, TPictureTagKind kind,
                          const TSWFParser& movie, const TMovieUsers& users)
{
  TJsonObject record;
  record.AddNumber("schema", JsonSchema)
      .AddString("path", path)
      .AddNumber("tagIndex", tag.Index)
      .AddString("kind", PictureTagKindName(kind));
  // drawn stays empty when the header or the drawing throws. Then pixelsSha256 is null and
  // FindPictureFaults gets nullptr.
  std::optional<TAlphaBitmap> drawn;
  std::optional<ESWFError> failure;
  try {
    // When this throws, none of characterId, format, width, height or alpha is added. When
    // DrawPicture throws instead, they are all present.
    const TPictureHeader header = ReadPictureHeader(tag, movie);
    record.AddNumber("characterId", header.CharacterID)
        .AddString("format", PictureFormatName(header.Format))
        .AddNumber("width", header.Width)
        .AddNumber("height", header.Height)
        .AddBool("alpha", header.HasAlpha);
    drawn = DrawPicture(tag, movie);
  } catch (const std::exception& error) {
    failure = ErrorOf(error);
  }
  record.AddJson("dataSha256", HashOrNull([&] { return DataSha256(tag, movie); }))
      .AddJson("pixelsSha256", drawn ? JsonString(PixelsSha256(*drawn)) : "null")
      .AddJson("users", UsersJsonOrEmpty(users, static_cast<size_t>(tag.Index)))
      .AddJson("findings", FindingsJson(FindPictureFaults(tag, movie, drawn ? &*drawn : nullptr)));
  // The error fields come only after users and findings, so a failed tag still reports them.
  if (failure)
    record.AddString("error", failure->what()).AddString("errorKind", ErrorKindName(failure->Kind()));
  return record.Text();
}

} // namespace

std::string PixelsSha256(const TAlphaBitmap& stored)
{
  // Straightened first, so the hash is always of straight colours, whatever form the picture is
  // stored in.
  const TAlphaBitmap picture = Straightened(stored);
  TSha256 hash;
  // One row buffer is reused and hashed as each row is filled, so no whole RGBA copy is made. The
  // width is cast to size_t before multiplying; width 3 gives 12 bytes a row.
  std::vector<uint8_t> row(static_cast<size_t>(picture.Width()) * 4);
  for (int y = 0; y < picture.Height(); ++y) {
    const uint8_t* colours = picture.ScanLine(y);
    // Without an alpha plane, every pixel is hashed with alpha 255.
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
    // Only DefineBits adds the JPEGTables record before it; when there is none, only its image
    // data are hashed.
    if (tag.TagCode == TagCode::DefineBits)
      if (const TSWfTag* tables = movie.JPEGTablesBefore(static_cast<size_t>(tag.Index)))
        hash.Add(tables->Data());
    hash.Add(body.ImageData);
  } else {
    const TLosslessBody body = ParseLosslessBody(tag);
    // The inflated data are fed to the hash a piece at a time as the callback receives them,
    // rather than collected first.
    ZInflateInPieces(body.ZLibData, SIZE_MAX, 64 * 1024, [&](std::span<const uint8_t> piece) { hash.Add(piece); });
  }
  return hash.HexDigest();
}

std::vector<std::string> PictureRecords(const std::string& path, const TSWFParser& movie)
{
  // Uses are found once for the whole movie and shared by every record.
  const TMovieUsers users = MovieUsers(movie);
  std::vector<std::string> records;
  for (const TSWfTag& tag : movie.Tags())
    if (const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag))
      records.push_back(PictureRecord(path, tag, *kind, movie, users));
  return records;
}

std::string PictureLines(const std::string& path, const TSWFParser& movie)
{
  std::string lines;
  // A newline goes before each record but the first, so there is no trailing newline.
  for (const std::string& record : PictureRecords(path, movie))
    lines += (lines.empty() ? "" : "\n") + record;
  return lines;
}

std::string PictureLinesOfFile(const std::string& path, bool& failed)
{
  // path is captured by reference; the lambda runs only inside LinesOfMovieFile, while path is
  // still alive.
  return LinesOfMovieFile(path, [&](const TSWFParser& movie) { return PictureLines(path, movie); }, failed);
}
