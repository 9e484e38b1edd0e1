/*
 * Turns the warnings of a load into the losses a save would bring, and words them for messages.
 * SaveLossesOf keeps one loss for each compressed-data warning, each tagged with the first cut-off
 * record among all warnings, and one for bytes past FileLength, but only in compressed movies.
 * CountedBytes sums the losses and SaveLossText phrases each one.
 */
#include "movie/SaveLoss.h"

#include "base/SWFErrors.h"

#include <algorithm>

namespace {

// Widens to the type that %llu expects, so Format's variadic arguments are read at the right
// width.
unsigned long long ULL(uint64_t value)
{
  return value;
}

// The record that the end of the loaded data cuts off, if any.
int32_t CutOffRecord(std::span<const TSWFLoadWarning> warnings)
{
  const auto cut = std::find_if(warnings.begin(), warnings.end(), [](const TSWFLoadWarning& warning) {
    return warning.Kind == TSWFWarningKind::RecordCutOff;
  });
  // Only the first RecordCutOff warning counts; -1 when there is none.
  return cut == warnings.end() ? -1 : cut->TagIndex;
}

} // namespace

std::vector<TSaveLoss> SaveLossesOf(std::span<const TSWFLoadWarning> warnings,
                                    TSWFCompression compression)
{
  std::vector<TSaveLoss> losses;
  for (const TSWFLoadWarning& warning : warnings) {
    if (warning.Kind == TSWFWarningKind::CompressedData)
      losses.push_back({warning.Kind, warning.Offset, CutOffRecord(warnings), warning.BytesIgnored});
    // An uncompressed movie keeps what follows FileLength; inflated data
    // beyond it are counted as they are read, not held.
    else if (warning.Kind == TSWFWarningKind::FileLength && warning.BytesIgnored > 0 &&
             compression != TSWFCompression::None)
      losses.push_back({warning.Kind, warning.Offset, -1, warning.BytesIgnored});
  }
  return losses;
}

uint64_t CountedBytes(std::span<const TSaveLoss> losses)
{
  uint64_t bytes = 0;
  // Losses of unknown size hold 0 and add nothing, so the sum covers only what can be counted.
  for (const TSaveLoss& loss : losses)
    bytes += loss.Bytes;
  return bytes;
}

std::string SaveLossText(const TSaveLoss& loss)
{
  if (loss.Kind == TSWFWarningKind::FileLength)
    return Format("the %llu bytes that the compressed data inflate to after the FileLength of %llu",
                  ULL(loss.Bytes), ULL(loss.Offset));
  // Bytes of 0 means the amount is unknown, so the text then names only the offset.
  std::string text = loss.Bytes > 0
                         ? Format("the %llu bytes that FileLength promises after offset %llu",
                                  ULL(loss.Bytes), ULL(loss.Offset))
                         : Format("whatever the movie holds after offset %llu", ULL(loss.Offset));
  text += ", which the damaged compressed data do not give";
  // A TagIndex of -1 leaves the cut-off record out of the text.
  if (loss.TagIndex >= 0)
    text += Format(" (record %d is cut off there)", loss.TagIndex);
  return text;
}
