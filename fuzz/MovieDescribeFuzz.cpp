// Loads arbitrary bytes as a movie and describes every record, as the viewer
// does when the user selects it.
#include "FuzzSupport.h"
#include "movie/SWFParser.h"
#include "text/TagDescription.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  TSWFParser movie;
  if (!Attempt([&] { movie.LoadFromBytes(std::span(data, size)); }))
    return 0;
  for (const TSWfTag& tag : movie.Tags()) {
    std::string first;
    if (!Attempt([&] { first = GetDescription(tag); }))
      continue;
    // A description depends on the body alone.
    std::string second;
    if (!Attempt([&] { second = GetDescription(tag); }) || second != first)
      Broken("a record described twice is described differently");
  }
  return 0;
}
