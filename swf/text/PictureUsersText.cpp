#include "text/PictureUsersText.h"

#include "movie/KeepPictureSize.h"

TMovieUsers MovieUsers(const TSWFParser& movie)
{
  TMovieUsers users;
  users.All = FindPictureUses(RecordViewsOf(movie));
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
  for (const TUnreadRecord& unread : users.All.Unread)
    lines += "Not read, so uses there are not counted: " + unread.Message + "\r\n";
  return lines;
}
