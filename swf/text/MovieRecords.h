// What the JSON Lines outputs (scan, pictures, the archive job) share: the
// names of error kinds, the record of a movie that cannot be read, and the
// loading of a movie file whose lines are made.
#pragma once

#include "base/SWFErrors.h"
#include "movie/SWFParser.h"

#include <functional>
#include <string>
#include <string_view>

// "not-a-movie", "damaged", ...: the kind of an error, for machines.
std::string_view ErrorKindName(TSWFErrorKind kind);

// The size of the file as JSON: a number, or null for a file that is gone.
std::string FileSizeJson(const std::string& path);

// The record of a movie that cannot be read: schema, path, size, error,
// errorKind.
std::string MovieErrorRecord(const std::string& path, const std::string& message, TSWFErrorKind kind);

// What describe makes of the movie at path, loaded whatever its compression;
// a movie that cannot be read gives its error record instead, and failed is
// set. The movie lives only while its lines are made.
using TMovieLines = std::function<std::string(const TSWFParser& movie)>;
std::string LinesOfMovieFile(const std::string& path, const TMovieLines& describe, bool& failed);
