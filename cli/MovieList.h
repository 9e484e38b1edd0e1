// The movies that scan and pictures read: files as they are named, folders
// as the .swf files below them, and list files of paths.
#pragma once

#include "base/SWFErrors.h"
#include "text/MovieRecords.h"

#include <string>
#include <vector>

// A file to read, or a folder that could not be read.
struct TMovieItem {
  std::string Path;
  std::string Error;  // why the folder could not be read
};

// Files as they are given, whatever their name; folders as every .swf file
// below them (any case), by path. Folders reached through a symbolic link
// are not entered, so that a link cannot make a loop.
std::vector<TMovieItem> CollectMovies(const std::vector<std::string>& paths);

// The paths of a list file, one a line; "-" reads standard input.
std::vector<std::string> ReadPathList(const std::string& list);
