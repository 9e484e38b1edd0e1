// Loads arbitrary bytes as a movie, compressed or not. A movie that loads
// must also save, and what it saves must load to the same records, lose
// nothing and save to the same bytes.
#include "FuzzSupport.h"
#include "movie/SWFParser.h"
#include "TestSupport.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <span>

// Small enough for many inputs to exceed it.
constexpr uint64_t LoadLimit = 4096;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  TSWFParser movie;
  if (!Attempt([&] { movie.LoadFromBytes(std::span(data, size), TSWFLoadMode::AnyCompression); }))
    return 0;
  // Under a memory limit the movie loads the same, or is refused as one
  // that needs more.
  try {
    TSWFParser limited;
    limited.LoadFromBytes(std::span(data, size), TSWFLoadMode::AnyCompression, {LoadLimit});
    if (limited.Tags().size() != movie.Tags().size() || limited.LoadWarnings().size() != movie.LoadWarnings().size())
      Broken("a movie within the memory limit loads otherwise");
  } catch (const ESWFError& error) {
    if (error.Kind() != TSWFErrorKind::OverMemoryLimit)
      Broken("a movie that loads fails under a memory limit for another reason");
  }
  Bytes saved;
  if (!Attempt([&] { saved = Saved(movie); }))
    return 0;

  TSWFParser again;
  if (!Attempt([&] { again.LoadFromBytes(saved); }))
    Broken("a saved movie does not load");
  // A save writes back a record cut off by the end of the data and the
  // bytes after FileLength as they were, so the copy may say so again; but
  // it loses nothing, and a movie that loaded whole comes back unchanged.
  if (!again.SaveLosses().empty())
    Broken("a saved movie would lose data");
  for (const TSWFLoadWarning& warning : again.LoadWarnings())
    if (warning.Kind == TSWFWarningKind::FileLength && warning.BytesIgnored == 0)
      Broken("a saved movie loads with a wrong FileLength");
  if (movie.Compression() == TSWFCompression::None && movie.LoadWarnings().empty() &&
      !std::ranges::equal(saved, std::span(data, size)))
    Broken("a movie saved unchanged changes its bytes");
  if (again.Tags().size() != movie.Tags().size())
    Broken("a saved movie loads with another number of records");
  for (size_t i = 0; i < movie.Tags().size(); ++i) {
    const TSWfTag& before = movie.Tags()[i];
    const TSWfTag& after = again.Tags()[i];
    if (after.TagCode != before.TagCode || after.Form() != before.Form() ||
        !std::ranges::equal(after.Data(), before.Data()))
      Broken("a saved record loads with another code or body");
  }
  if (Saved(again) != saved)
    Broken("saving a saved movie again changes its bytes");
  return 0;
}
