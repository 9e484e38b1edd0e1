#include "base/MemoryLimits.h"

#include "base/SWFErrors.h"

// Turns byte counts into sizes for people and raises a memory-limit error that names what needed
// the memory, how much it needed and the limit.
std::string ByteSizeText(uint64_t bytes)
{
  struct TUnit {
    uint64_t Size;
    const char* Name;
  };
  static constexpr TUnit Units[] = {{uint64_t{1} << 30, "GiB"}, {uint64_t{1} << 20, "MiB"}, {uint64_t{1} << 10, "KiB"}};
  // Checks the largest unit first and takes only exact multiples, so 3145728 becomes "3 MiB", 1536
  // falls through to "1536 bytes", and 0 to "0 bytes".
  for (const TUnit& unit : Units)
    if (bytes >= unit.Size && bytes % unit.Size == 0)
      return Format("%llu %s", static_cast<unsigned long long>(bytes / unit.Size), unit.Name);
  return Format("%llu %s", static_cast<unsigned long long>(bytes), bytes == 1 ? "byte" : "bytes");
}

void RequireWithinLimit(const TMemoryLimits& limits, uint64_t needed, const std::string& what)
{
  if (limits.Allows(needed))
    return;
  // MaxBytes is surely set here, because Allows accepts every size when there is no limit.
  throw ESWFError(Format("%s needs %s, more than the memory limit of %s", what.c_str(),
                         ByteSizeText(needed).c_str(), ByteSizeText(*limits.MaxBytes).c_str()),
                  TSWFErrorKind::OverMemoryLimit);
}
