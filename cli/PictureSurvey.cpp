/*
 * Fills a TPictureSurvey for each picture tag in file order, and turns one survey into a JSON
 * object. Survey reads the header without exceptions and stops at a failed header; otherwise it
 * tries to draw, and Draws is set only when drawing returns. Findings are gathered only when
 * withFindings is set, with the drawn bitmap when there is one and nullptr otherwise.
 */
#include "PictureSurvey.h"

#include "base/SWFErrors.h"
#include "Commands.h"
#include "movie/PictureTags.h"
#include "text/Json.h"

namespace {

TPictureSurvey Survey(const TSWfTag& tag, TPictureTagKind kind, const TSWFParser& movie, bool withFindings)
{
  TPictureSurvey picture;
  picture.Index = tag.Index;
  picture.TagCode = tag.TagCode;
  picture.Kind = PictureTagKindName(kind);
  // Read without raising: a movie may hold many damaged picture tags.
  const TOrError<TPictureHeader> read = TryReadPictureHeader(tag, movie);
  // On a failed header, Width and Height stay -1 and Format empty, which the JSON writes as null.
  if (!read.Ok()) {
    picture.Error = read.Error();
    if (withFindings)
      picture.Findings = FindPictureFaults(tag, movie, nullptr);
    return picture;
  }
  const TPictureHeader& header = read.Value();
  picture.CharacterId = header.CharacterID;
  picture.Format = PictureFormatName(header.Format);
  picture.Width = header.Width;
  picture.Height = header.Height;
  picture.Alpha = header.HasAlpha;
  try {
    const TAlphaBitmap drawn = DrawPicture(tag, movie);
    picture.Draws = true;
    if (withFindings)
      picture.Findings = FindPictureFaults(tag, movie, &drawn);
  } catch (const std::exception& error) {
    picture.Error = ErrorOf(error);
  }
  // Reached after a drawing failure, when the findings in the try block were skipped; they are
  // then made without a bitmap.
  if (withFindings && !picture.Draws)
    picture.Findings = FindPictureFaults(tag, movie, nullptr);
  return picture;
}

std::string SizeJson(int size)
{
  // Only negative sizes become null: the -1 default gives null, while 0 stays 0.
  return size < 0 ? "null" : std::to_string(size);
}

} // namespace

std::vector<TPictureSurvey> SurveyPictures(const TSWFParser& movie, bool withFindings)
{
  std::vector<TPictureSurvey> pictures;
  for (const TSWfTag& tag : movie.Tags())
    if (const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag))
      pictures.push_back(Survey(tag, *kind, movie, withFindings));
  return pictures;
}

std::string PictureSurveyJson(const TPictureSurvey& picture)
{
  // Findings are not written here, even when they were gathered.
  TJsonObject json;
  json.AddNumber("tagIndex", picture.Index)
      .AddNumber("code", picture.TagCode)
      .AddString("name", GetTagName(picture.TagCode))
      .AddJson("type", PublishedTagJson(picture.TagCode))
      .AddNumber("characterId", picture.CharacterId)
      .AddString("kind", picture.Kind)
      .AddStringOrNull("format", picture.Format)
      .AddJson("width", SizeJson(picture.Width))
      .AddJson("height", SizeJson(picture.Height))
      .AddBool("alpha", picture.Alpha)
      .AddBool("draws", picture.Draws);
  // Error is read only for a picture that does not draw; Survey sets it on both paths that leave
  // Draws false.
  if (!picture.Draws)
    json.AddString("error", picture.Error->what());
  return json.Text();
}
