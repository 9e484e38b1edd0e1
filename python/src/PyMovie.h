// The movie as Python holds it: the library's TSWFParser, the name of the
// file it came from, and a lock, since the module lets go of the
// interpreter's lock while it decodes, inflates and saves, so that threads
// may read one movie together while an edit waits for them.
#pragma once

#include "movie/SWFParser.h"
#include "movie/PictureUses.h"

#include <pybind11/pybind11.h>

#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

struct TPyMovie {
  TSWFParser Movie;
  std::optional<std::string> FileName;  // none for a movie opened from bytes
  mutable std::shared_mutex Lock;

  // Where each picture is used, found when first asked for and again after
  // an edit.
  const TPictureUses& Uses();
  void Changed() { FUses.reset(); }

private:
  std::mutex FUsesLock;
  std::optional<TPictureUses> FUses;
};

using TMovieRef = std::shared_ptr<TPyMovie>;

// One record of a movie, by index; reads the movie as it is now.
struct TPyTag {
  TMovieRef Owner;
  size_t Index = 0;
};

// The record at index, or IndexError.
const TSWfTag& TagOf(const TPyMovie& movie, size_t index);

// The index of the one tag that defines the character: text is '@' and its
// id, tags are those that isKind takes, kindName their name in messages
// ("picture tag"). KeyError when none does, ValueError when several do or
// the text is no '@' and a number.
size_t IndexOfCharacter(const TSWFParser& movie, const std::string& text, bool (*isKind)(const TSWfTag&),
                        const char* kindName);

void BindMovie(pybind11::module_& module);
void BindPictures(pybind11::module_& module);
void BindInventory(pybind11::module_& module);
