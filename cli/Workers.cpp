/*
 * Turns the -j option into a worker count: all hardware threads when absent, and at least 1.
 */
#include "Workers.h"

#include "base/SWFErrors.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr unsigned MaxWorkers = 1024;

} // namespace

unsigned WorkerCount(const TCommandLine& line)
{
  const std::optional<std::string> text = line.Value("-j");
  if (!text)
    return std::max(1u, std::thread::hardware_concurrency());
  unsigned count = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), count);
  // Refuses trailing text such as '8x' (end stops short), 0, values over MaxWorkers, and numbers
  // too big for unsigned.
  if (error != std::errc() || end != text->data() + text->size() || count == 0 || count > MaxWorkers)
    throw EUsageError(Format("-j takes a number of workers from 1 to %u, not '%s'", MaxWorkers,
                             text->c_str()));
  return count;
}
