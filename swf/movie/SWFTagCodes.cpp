#include "movie/SWFTagCodes.h"

#include <array>

namespace {

// Tag codes have 10 bits.
constexpr size_t CodeCount = 1024;
constexpr uint8_t NoEntry = 0xFF;

// The table's position of every code, so that a name is found without a
// search: the window sorts the rows of millions of tags by name.
constexpr std::array<uint8_t, CodeCount> EntryOfCode = [] {
  static_assert(std::size(TagCodeTable::Entries) < NoEntry);
  std::array<uint8_t, CodeCount> positions{};
  positions.fill(NoEntry);
  for (size_t i = 0; i < std::size(TagCodeTable::Entries); ++i)
    positions[TagCodeTable::Entries[i].Code] = static_cast<uint8_t>(i);
  return positions;
}();

} // namespace

const TTagCodeEntry* FindTagCode(uint16_t tagCode)
{
  if (tagCode >= CodeCount || EntryOfCode[tagCode] == NoEntry)
    return nullptr;
  return &TagCodeTable::Entries[EntryOfCode[tagCode]];
}

std::string_view GetTagName(uint16_t tagCode)
{
  const TTagCodeEntry* entry = FindTagCode(tagCode);
  return entry && !entry->WindowName.empty() ? entry->WindowName : "unknown tag (?)";
}

std::string_view PublishedTagName(uint16_t tagCode)
{
  const TTagCodeEntry* entry = FindTagCode(tagCode);
  return entry ? entry->PublishedName : std::string_view();
}

bool DefinesCharacter(uint16_t tagCode)
{
  const TTagCodeEntry* entry = FindTagCode(tagCode);
  return entry && entry->DefinesCharacter;
}
