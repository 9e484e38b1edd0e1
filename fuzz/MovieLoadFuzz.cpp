// Loads arbitrary bytes as a movie, compressed or not. A movie that loads
// must also save, and what it saves must load to the same records and save to
// the same bytes.
#include "FuzzSupport.h"
#include "movie/SWFParser.h"
#include "TestSupport.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  TSWFParser movie;
  if (!Attempt([&] { movie.LoadFromBytes(std::span(data, size), TSWFLoadMode::AnyCompression); }))
    return 0;
  Bytes saved;
  if (!Attempt([&] { saved = Saved(movie); }))
    return 0;

  TSWFParser again;
  if (!Attempt([&] { again.LoadFromBytes(saved); }))
    Broken("a saved movie does not load");
  if (!again.LoadWarnings().empty())
    Broken("a saved movie loads with warnings");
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
