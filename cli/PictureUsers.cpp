/*
 * Turns what is recorded for one picture tag into a JSON object of the shapes that draw it, the
 * names it is given and the records that could not be read. It returns nullopt when tagIndex has
 * no entry in ByTag.
 */
#include "PictureUsers.h"

#include "Json.h"
#include "movie/KeepPictureSize.h"

#include <vector>

std::optional<std::string> UsersJson(const TMovieUsers& users, size_t tagIndex)
{
  const auto found = users.ByTag.find(tagIndex);
  if (found == users.ByTag.end())
    return std::nullopt;
  std::vector<std::string> shapes, names, unread;
  for (const TShapeUse& shape : found->second.Shapes)
    shapes.push_back(TJsonObject()
                         .AddNumber("index", static_cast<int64_t>(shape.RecordIndex))
                         .AddString("type", ShapeTagName(shape.Tag))
                         .AddNumber("character", shape.ShapeId)
                         .AddNumber("fills", shape.Fills)
                         .Text());
  for (const TPictureName& name : found->second.Names)
    names.push_back(TJsonObject()
                        .AddNumber("index", static_cast<int64_t>(name.RecordIndex))
                        .AddString("source", name.Source == TNameSource::SymbolClass ? "SymbolClass"
                                                                                     : "ExportAssets")
                        .AddString("name", name.Name)
                        .Text());
  // The unread list is taken from the whole movie (All.Unread), so it is the same for every
  // picture; indices are written as bare numbers.
  for (const TUnreadRecord& record : users.All.Unread)
    unread.push_back(std::to_string(record.RecordIndex));
  return TJsonObject()
      .AddJson("shapes", JsonArray(shapes))
      .AddJson("names", JsonArray(names))
      .AddJson("unread", JsonArray(unread))
      .Text();
}
