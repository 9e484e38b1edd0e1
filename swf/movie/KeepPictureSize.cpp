/*
 * Keeps a replaced picture at the area the old one covered by scaling the bitmap-fill matrices of
 * every shape that draws it. Rescale does all of the work. It lists the records with
 * RecordViewsOf, then finds the picture's shapes and names with FindPictureUses and UsesOfPicture,
 * and turns the names and unread records into warnings. Only when asked does it build each changed
 * shape body with RescaleBitmapFills. PlanKeepPictureSize stops before the bodies, KeepPictureSize
 * writes them with SetBody, and UsersText shows the same uses as text.
 */
#include "movie/KeepPictureSize.h"

#include "base/SWFBasicTypes.h"
#include "base/SWFErrors.h"
#include "movie/SWFTagCodes.h"

#include <utility>

namespace {

std::string ShapeText(const TShapeUse& use)
{
  // The fill count appears only above one, e.g. "shape 5 (2 fills)" but "morph shape 14".
  std::string text = Format("%s %u", IsMorphShape(use.Tag) ? "morph shape" : "shape", use.ShapeId);
  if (use.Fills > 1)
    text += Format(" (%d fills)", use.Fills);
  return text;
}

std::string NameText(const TPictureName& name)
{
  return name.Source == TNameSource::SymbolClass ? "class " + name.Name : "linkage name " + name.Name;
}

std::string SourceName(TNameSource source)
{
  return source == TNameSource::SymbolClass ? "SymbolClass" : "ExportAssets";
}

template <typename TItem, typename TText>
std::string Joined(const std::vector<TItem>& items, TText text)
{
  std::string joined;
  // The separator goes before every item but the first, so three items give "a, b, c".
  for (const TItem& item : items)
    joined += (joined.empty() ? "" : ", ") + text(item);
  return joined;
}

// The sentences for what scaling matrices cannot reach.
std::vector<std::string> Limits(const TPictureUses& uses, const TPictureUse& picture)
{
  std::vector<std::string> warnings;
  // Each name is its own sentence, so a picture named by both a SymbolClass and an ExportAssets
  // record gets two.
  for (const TPictureName& name : picture.Names)
    warnings.push_back(Format("%s (%s, tag %zu) reaches the picture: code that draws it by that "
                              "name shows it at its new pixel size, which no matrix of the movie can adjust",
                              NameText(name).c_str(), SourceName(name.Source).c_str(),
                              name.RecordIndex));
  // uses.Unread is not narrowed to this picture: every record of the movie that FindPictureUses
  // could not read is warned of here.
  for (const TUnreadRecord& unread : uses.Unread)
    warnings.push_back(unread.Message + ": a use of the picture there is left as it was");
  return warnings;
}

// The plan and the new bodies of the shapes it changes, by record index.
struct TRescaled {
  TKeptSize Plan;
  std::vector<std::pair<size_t, std::vector<uint8_t>>> Bodies;
};

TRescaled Rescale(const TSWFParser& movie, size_t pictureIndex, TPictureScale scale, bool withBodies)
{
  TRescaled result;
  result.Plan.Scale = scale;
  const TPictureUses uses = FindPictureUses(RecordViewsOf(movie));
  const std::optional<TPictureUse> picture = UsesOfPicture(uses, pictureIndex);
  if (!picture) {
    // pictureIndex comes from the caller and may lie past the last tag; then the message falls
    // back to "defines no picture".
    const std::optional<uint16_t> id = pictureIndex < movie.Tags().size()
                                           ? LeadingCharacterId(movie.Tags()[pictureIndex])
                                           : std::nullopt;
    result.Plan.Warnings.push_back(
        id ? Format("character %u is defined by an earlier tag, which the shapes draw: no matrix "
                    "is adjusted",
                    *id)
           : Format("tag %zu defines no picture: no matrix is adjusted", pictureIndex));
    return result;
  }
  // Changed is set before the withBodies test, so the plan lists the same shapes that the real
  // change rewrites.
  result.Plan.Changed = picture->Shapes;
  result.Plan.Warnings = Limits(uses, *picture);
  if (!withBodies)
    return result;
  for (const TShapeUse& use : picture->Shapes) {
    // RecordIndex indexes movie.Tags() directly, because the record views were built from that
    // list in the same order.
    const TSWfTag& tag = movie.Tags()[use.RecordIndex];
    result.Bodies.emplace_back(use.RecordIndex,
                               RescaleBitmapFills(tag.TagCode, tag.Data(), picture->CharacterId,
                                                  scale, tag.Where(), tag.Index));
  }
  return result;
}

} // namespace

std::vector<TRecordView> RecordViewsOf(const TSWFParser& movie)
{
  std::vector<TRecordView> records;
  records.reserve(movie.Tags().size());
  for (const TSWfTag& tag : movie.Tags())
    records.push_back({tag.TagCode, tag.Data()});
  return records;
}

std::optional<TPictureUse> UsesOfPicture(const TPictureUses& uses, size_t pictureIndex)
{
  for (const TPictureUse& picture : uses.Pictures)
    if (picture.RecordIndex == pictureIndex)
      return picture;
  return std::nullopt;
}

std::string UsersText(const TPictureUse& use)
{
  std::string text = use.Shapes.empty() ? "no shape" : Joined(use.Shapes, ShapeText);
  if (!use.Names.empty())
    text += "; " + Joined(use.Names, NameText);
  return text;
}

TKeptSize PlanKeepPictureSize(const TSWFParser& movie, size_t pictureIndex, TPictureScale scale)
{
  // With withBodies false, RescaleBitmapFills never runs, so a matrix too large for its scaled
  // terms raises nothing here, though KeepPictureSize would raise for it.
  return Rescale(movie, pictureIndex, scale, false).Plan;
}

TKeptSize KeepPictureSize(TSWFParser& movie, size_t pictureIndex, TPictureScale scale)
{
  // Every body is made before the first is set, so that a matrix that
  // cannot hold its terms leaves the whole movie as it was.
  TRescaled rescaled = Rescale(movie, pictureIndex, scale, true);
  for (auto& [index, body] : rescaled.Bodies)
    movie.SetBody(index, std::move(body));
  return std::move(rescaled.Plan);
}
