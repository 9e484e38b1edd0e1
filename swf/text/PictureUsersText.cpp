/*
 * Indexes the movie's picture uses by tag index and renders them as text lines or JSON. MovieUsers
 * runs FindPictureUses over the movie's records once. UsersLines and UsersJson look a tag up in
 * ByTag and give nothing for a tag absent there, while UsersJsonOf renders any use. Unread records
 * belong to the whole movie, so every picture's text and JSON repeat the same list.
 */
#include "text/PictureUsersText.h"

#include "movie/KeepPictureSize.h"
#include "text/Json.h"

#include <vector>

TMovieUsers MovieUsers(const TSWFParser& movie)
{
  TMovieUsers users;
  users.All = FindPictureUses(RecordViewsOf(movie));
  // emplace keeps the first use for a record index, and a later use with the same index is
  // dropped.
  for (const TPictureUse& use : users.All.Pictures)
    users.ByTag.emplace(use.RecordIndex, use);
  return users;
}

std::string UsersLines(const TMovieUsers& users, size_t tagIndex)
{
  const auto found = users.ByTag.find(tagIndex);
  if (found == users.ByTag.end())
    return {};
  std::string lines = "Used by: " + UsersText(found->second) + "\r\n";
  // Each unread record adds its own line after the Used by line, and these lines are the same for
  // every picture.
  for (const TUnreadRecord& unread : users.All.Unread)
    lines += "Not read, so uses there are not counted: " + unread.Message + "\r\n";
  return lines;
}

std::optional<std::string> UsersJson(const TMovieUsers& users, size_t tagIndex)
{
  const auto found = users.ByTag.find(tagIndex);
  if (found == users.ByTag.end())
    return std::nullopt;
  return UsersJsonOf(found->second, users);
}

std::string UsersJsonOf(const TPictureUse& use, const TMovieUsers& users)
{
  std::vector<std::string> shapes, names, unread;
  for (const TShapeUse& shape : use.Shapes)
    shapes.push_back(TJsonObject()
                         .AddNumber("tagIndex", static_cast<int64_t>(shape.RecordIndex))
                         .AddNumber("characterId", shape.ShapeId)
                         .AddString("kind", ShapeTagName(shape.Tag))
                         .AddNumber("fills", shape.Fills)
                         .Text());
  for (const TPictureName& name : use.Names)
    names.push_back(TJsonObject()
                        .AddNumber("tagIndex", static_cast<int64_t>(name.RecordIndex))
                        .AddString("source", name.Source == TNameSource::SymbolClass ? "SymbolClass"
                                                                                     : "ExportAssets")
                        .AddString("name", name.Name)
                        .Text());
  // Unread records appear as bare record indices, JSON numbers rather than objects, and the list
  // is the same whatever use is given.
  for (const TUnreadRecord& record : users.All.Unread)
    unread.push_back(std::to_string(record.RecordIndex));
  return TJsonObject()
      .AddJson("shapes", JsonArray(shapes))
      .AddJson("names", JsonArray(names))
      .AddJson("unread", JsonArray(unread))
      .Text();
}
