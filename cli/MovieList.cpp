#include "MovieList.h"

#include "base/SWFStreams.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

bool IsMovieName(const std::filesystem::path& path)
{
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".swf";
}

// Every .swf file below the folder, by path. Folders reached through a
// symbolic link are not entered, so that a link cannot make a loop.
void CollectFolder(const std::filesystem::path& folder, std::vector<TMovieItem>& items)
{
  std::vector<TMovieItem> found;
  std::vector<std::filesystem::path> folders = {folder};
  while (!folders.empty()) {
    const std::filesystem::path current = std::move(folders.back());
    folders.pop_back();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(current, error), end; !error && entry != end;
         entry.increment(error)) {
      std::error_code ignored;
      if (entry->is_directory(ignored) && !entry->is_symlink(ignored))
        folders.push_back(entry->path());
      else if (IsMovieName(entry->path()) && entry->is_regular_file(ignored))
        found.push_back({entry->path().string(), {}});
    }
    if (error)
      found.push_back({current.string(), Format("Cannot read folder %s: %s", current.c_str(),
                                                error.message().c_str())});
  }
  std::sort(found.begin(), found.end(),
            [](const TMovieItem& a, const TMovieItem& b) { return a.Path < b.Path; });
  items.insert(items.end(), found.begin(), found.end());
}

// Files as they are given, whatever their name; folders as the movies in them.
} // namespace

std::vector<TMovieItem> CollectMovies(const std::vector<std::string>& paths)
{
  std::vector<TMovieItem> items;
  for (const std::string& path : paths) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
      CollectFolder(path, items);
    else
      items.push_back({path, {}});
  }
  return items;
}

// The paths of a list file, one a line; "-" reads standard input.
std::vector<std::string> ReadPathList(const std::string& list)
{
  std::string text;
  if (list == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    const std::vector<uint8_t> bytes = ReadFileBytes(list);
    text.assign(bytes.begin(), bytes.end());
  }
  std::istringstream in(text);
  std::vector<std::string> paths;
  for (std::string path; std::getline(in, path);) {
    if (!path.empty() && path.back() == '\r')
      path.pop_back();
    if (!path.empty())
      paths.push_back(path);
  }
  return paths;
}
