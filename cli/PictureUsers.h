// Where each picture is used, as tags --json and info --json tell it.
#pragma once

#include "text/PictureUsersText.h"

#include <cstddef>
#include <optional>
#include <string>

// {"shapes": [{"index", "type", "character", "fills"}], "names": [{"index",
// "source", "name"}], "unread": [index]}; none for a tag that is no picture.
std::optional<std::string> UsersJson(const TMovieUsers& users, size_t tagIndex);
