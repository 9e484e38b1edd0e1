/*
 * Compares two parsed movies: header fields and load warnings as text, then the top-level records.
 * DiffMovies strips the records the two share at the start and end, DiffMiddle finds the longest
 * common sequence of alike records in what remains, and PairRuns turns each stretch between those
 * anchors into changed, removed and added entries. All results go into one TMovieDiff: header and
 * warning changes in Header, record changes in Tags in the order of the first movie.
 */
#include "MovieDiff.h"

#include "MovieFacts.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

void CompareHeaders(const TSWFParser& a, const TSWFParser& b, TMovieDiff& diff)
{
  // Fields are compared as the text they print as; equal fields add nothing.
  const auto compare = [&](const char* field, const std::string& before, const std::string& after) {
    if (before != after)
      diff.Header.push_back({field, before, after});
  };
  compare("compression", std::string(FileSignature(a.Compression())), std::string(FileSignature(b.Compression())));
  compare("version", std::to_string(a.Version()), std::to_string(b.Version()));
  compare("width", std::to_string(a.Width()), std::to_string(b.Width()));
  compare("height", std::to_string(a.Height()), std::to_string(b.Height()));
  compare("frameRate", FrameRateText(a.FrameRate), FrameRateText(b.FrameRate));
  compare("frameCount", std::to_string(a.FrameCount), std::to_string(b.FrameCount));
}

// What the loader found wrong with one file and not with the other, such as
// a cut-off tail it left out: records alone would not show it.
void CompareWarnings(const TSWFParser& a, const TSWFParser& b, TMovieDiff& diff)
{
  const auto texts = [](const TSWFParser& movie) {
    std::vector<std::string> list;
    for (const TSWFLoadWarning& warning : movie.LoadWarnings())
      list.push_back(warning.Text);
    return list;
  };
  const std::vector<std::string> before = texts(a);
  const std::vector<std::string> after = texts(b);
  // Warnings match by text alone, each looked up in the whole other list, so a text present twice
  // in one movie and once in the other yields no entry.
  for (const std::string& text : before)
    if (std::find(after.begin(), after.end(), text) == after.end())
      diff.Header.push_back({"warning", text, ""});
  for (const std::string& text : after)
    if (std::find(before.begin(), before.end(), text) == before.end())
      diff.Header.push_back({"warning", "", text});
}

bool Alike(const TSWfTag& a, const TSWfTag& b)
{
  return a.TagCode == b.TagCode && std::ranges::equal(a.Data(), b.Data());
}

// Within runs of records that differ: same codes in turn are changes.
void PairRuns(std::span<const TSWfTag> a, std::span<const TSWfTag> b, TMovieDiff& diff)
{
  // j marks the first record of b not yet used, and records of b skipped to reach a match are
  // reported as added. Codes a=[6,21], b=[21,6] give b[0] added, then a[0] changed to b[1], then
  // a[1] removed, as no 21 remains from j=2.
  size_t j = 0;
  for (const TSWfTag& before : a) {
    const auto match = std::find_if(b.begin() + static_cast<ptrdiff_t>(j), b.end(),
                                    [&](const TSWfTag& after) { return after.TagCode == before.TagCode; });
    if (match == b.end()) {
      diff.Tags.push_back({TTagChangeKind::Removed, before.Index, -1});
      continue;
    }
    for (; b.begin() + static_cast<ptrdiff_t>(j) != match; ++j)
      diff.Tags.push_back({TTagChangeKind::Added, -1, b[j].Index});
    diff.Tags.push_back({TTagChangeKind::Changed, before.Index, match->Index});
    ++j;
  }
  for (; j < b.size(); ++j)
    diff.Tags.push_back({TTagChangeKind::Added, -1, b[j].Index});
}

// The longest common sequence of alike records, by a table of lengths:
// used only for middles small enough that the table stays a few megabytes.
constexpr size_t MaxTableCells = size_t{4} << 20;

void DiffMiddle(std::span<const TSWfTag> a, std::span<const TSWfTag> b, TMovieDiff& diff)
{
  // Past 4,194,304 cells, which is 16 MiB of uint32_t, no table is built. Runs of unequal length
  // go to PairRuns whole. Equal ones are compared slot by slot: a differing pair becomes a change,
  // or a removal and an addition when the codes differ.
  if (a.size() * b.size() > MaxTableCells) {
    if (a.size() != b.size()) {
      PairRuns(a, b, diff);
      return;
    }
    for (size_t i = 0; i < a.size(); ++i)
      if (!Alike(a[i], b[i]))
        PairRuns(a.subspan(i, 1), b.subspan(i, 1), diff);
    return;
  }
  const size_t width = b.size() + 1;
  // longest[i * width + j] is the length of the longest common sequence of a[i..] and b[j..]; the
  // last row and column stay 0 for the empty tails.
  std::vector<uint32_t> longest((a.size() + 1) * width, 0);  // from i, j to the ends
  for (size_t i = a.size(); i-- > 0;)
    for (size_t j = b.size(); j-- > 0;)
      longest[i * width + j] = Alike(a[i], b[j]) ? longest[(i + 1) * width + j + 1] + 1
                                                 : std::max(longest[(i + 1) * width + j], longest[i * width + j + 1]);
  size_t i = 0, j = 0, runA = 0, runB = 0;
  while (i < a.size() && j < b.size()) {
    if (Alike(a[i], b[j])) {
      PairRuns(a.subspan(runA, i - runA), b.subspan(runB, j - runB), diff);
      runA = ++i;
      runB = ++j;
    } else if (longest[(i + 1) * width + j] >= longest[i * width + j + 1]) {
      ++i;
    } else {
      ++j;
    }
  }
  PairRuns(a.subspan(runA), b.subspan(runB), diff);
}

} // namespace

TMovieDiff DiffMovies(const TSWFParser& before, const TSWFParser& after)
{
  TMovieDiff diff;
  CompareHeaders(before, after, diff);
  CompareWarnings(before, after, diff);
  std::span<const TSWfTag> a = before.Tags();
  std::span<const TSWfTag> b = after.Tags();
  size_t front = 0;
  while (front < a.size() && front < b.size() && Alike(a[front], b[front]))
    ++front;
  size_t back = 0;
  // The suffix scan stops at front, so no record of the common prefix is counted again.
  while (back < a.size() - front && back < b.size() - front && Alike(a[a.size() - 1 - back], b[b.size() - 1 - back]))
    ++back;
  DiffMiddle(a.subspan(front, a.size() - front - back), b.subspan(front, b.size() - front - back), diff);
  return diff;
}
