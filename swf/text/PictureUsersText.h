// Where each picture is used, as the description of a picture tag and the
// JSON outputs tell it: the shapes that draw it and the names code reaches
// it by.
#pragma once

#include "movie/PictureUses.h"
#include "movie/SWFParser.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>

// The uses of every picture of the movie, by the index of its tag.
struct TMovieUsers {
  std::map<size_t, TPictureUse> ByTag;
  TPictureUses All;
};
TMovieUsers MovieUsers(const TSWFParser& movie);

// "Used by: shape 10, shape 12 (2 fills); class Logo", and a line for each
// record that could not be read, where uses may hide; lines end with CR LF
// as the text page's do. Empty for a tag that is no picture (or a later
// definition of a character, which no shape draws).
std::string UsersLines(const TMovieUsers& users, size_t tagIndex);

// The same as JSON, one spelling for every output: {"shapes": [{"tagIndex",
// "characterId", "kind", "fills"}], "names": [{"tagIndex", "source",
// "name"}], "unread": [tagIndex]}. None for a tag that is no picture (or a
// later definition of a character).
std::optional<std::string> UsersJson(const TMovieUsers& users, size_t tagIndex);
// The same for one picture's uses; an empty TPictureUse gives empty lists.
std::string UsersJsonOf(const TPictureUse& use, const TMovieUsers& users);
