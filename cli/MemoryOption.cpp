/*
 * Turns the --max-memory text into TMemoryLimits. For commands with several workers, it derives a
 * default share of the machine's physical memory when the option is absent. The number is parsed
 * by from_chars and the suffix by UnitPower, with an overflow check before the shift.
 */
#include "MemoryOption.h"

#include "base/SWFErrors.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>
#include <unistd.h>

namespace {

// The power of 1024 that a unit names, or -1 for no unit known.
int UnitPower(std::string_view unit)
{
  std::string lower(unit);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::string_view Prefixes = "kmgt";
  // No suffix, or a bare B, means bytes. A leading k, m, g or t gives powers 1 to 4, e.g. "GiB"
  // lowers to "gib" and yields 3.
  if (lower.empty() || lower == "b")
    return 0;
  const size_t power = Prefixes.find(lower[0]);
  if (power == std::string_view::npos)
    return -1;
  const std::string_view rest = std::string_view(lower).substr(1);
  return rest.empty() || rest == "b" || rest == "ib" ? static_cast<int>(power) + 1 : -1;
}

EUsageError BadSize(const std::string& text)
{
  return EUsageError(Format("--max-memory takes a size such as 512M or 2G (bytes, or K, M, G or T "
                            "for powers of 1024), or none; not '%s'", text.c_str()));
}

uint64_t MachineMemory()
{
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf returns -1 for a value it cannot give, and then 0 tells callers the memory is unknown.
  return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
}

} // namespace

TMemoryLimits ParseMemorySize(const std::string& text)
{
  if (text == "none")
    return {};
  uint64_t number = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  // A sign, a leading space or a missing number leaves no digits and raises. 0 is refused too.
  if (error != std::errc() || stop == text.data() || number == 0)
    throw BadSize(text);
  const int power = UnitPower(std::string_view(stop, static_cast<size_t>(end - stop)));
  if (power < 0)
    throw BadSize(text);
  const unsigned shift = 10u * static_cast<unsigned>(power);
  // "512M" shifts 512 by 20 to 536870912. 16777216T exceeds UINT64_MAX >> 40 and raises instead of
  // wrapping.
  if (shift > 0 && number > (UINT64_MAX >> shift))
    throw BadSize(text);
  return {number << shift};
}

TMemoryLimits MemoryLimitsOf(const TCommandLine& line)
{
  const std::optional<std::string> text = line.Value(MaxMemoryOption.Name);
  return text ? ParseMemorySize(*text) : TMemoryLimits{};
}

TMemoryLimits DefaultWorkerMemoryLimits(uint64_t machineMemory, unsigned workers)
{
  if (machineMemory == 0)
    return {};
  // In whole MiB, for messages that read well.
  constexpr uint64_t MiB = uint64_t{1} << 20;
  // Half the memory is split over the workers, rounded down to whole MiB, with MinWorkerMemory as
  // the floor. 16 GiB over 4 workers gives 2 GiB each; over 64 workers it gives 128 MiB, raised to
  // 256 MiB. 0 workers count as 1.
  return {std::max(machineMemory / 2 / std::max(workers, 1u) / MiB * MiB, MinWorkerMemory)};
}

TMemoryLimits WorkerMemoryLimits(const TCommandLine& line, unsigned workers)
{
  // A given option, even "none", overrides the default share.
  if (line.Value(MaxMemoryOption.Name))
    return MemoryLimitsOf(line);
  return DefaultWorkerMemoryLimits(MachineMemory(), workers);
}
