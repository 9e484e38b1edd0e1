// Loads arbitrary bytes as a movie and describes every record, as the viewer
// does when the user selects it.
#include "FuzzSupport.h"
#include "movie/SWFParser.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  TSWFParser movie;
  if (!Attempt([&] { movie.LoadFromBytes(std::span(data, size)); }))
    return 0;
  for (const auto& tag : movie.Tags()) {
    Attempt([&] { tag->GetDescription(); });
    // Twice: a second parse must not trip over what the first one left.
    Attempt([&] { tag->GetDescription(); });
  }
  return 0;
}
