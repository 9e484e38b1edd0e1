/*
 * Serves a tag's text page as numbered lines. The constructor indexes the description once with
 * SplitLines, while each hex dump line is rebuilt on demand from the body through DumpBytes and
 * HexDumpLine. Line and LineLength send indices below DescriptionLineCount to the description and
 * later ones to the dump. OemGlyph and AppendUtf8 give the UTF-8 form.
 */
#include "text/TagText.h"

#include <algorithm>
#include <array>

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr size_t CharColumnWidth = 16;

// Code page 437 from 0x80 on.
constexpr std::array<char16_t, 128> UpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The pictures the page shows for control codes; 0x00 is a blank.
constexpr std::array<char16_t, 32> ControlPictures = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

int64_t LinesForBytes(size_t bytes)
{
  // Rounds up: 33 bytes give (33 + 15) / 16 = 3 lines, 32 give 2, and an empty body gives none.
  return static_cast<int64_t>((bytes + TTagText::BytesPerLine - 1) / TTagText::BytesPerLine);
}

} // namespace

std::string HexDumpLine(std::span<const uint8_t> bytes)
{
  // Starts as 17 blanks, the character column and its separator. Byte i overwrites column i, so a
  // short line keeps blank padding, and the hex digits are appended after it. 16 bytes give 17 +
  // 48 = 65 characters.
  std::string line(CharColumnWidth + 1, ' ');
  line.reserve(CharColumnWidth + 1 + 3 * bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = bytes[i];
    line[i] = b < 0x20 ? '.' : static_cast<char>(b);
    line += HexDigits[b >> 4];
    line += HexDigits[b & 0x0F];
    line += ' ';
  }
  return line;
}

std::vector<std::pair<size_t, size_t>> SplitLines(std::string_view text)
{
  std::vector<std::pair<size_t, size_t>> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n')
      continue;
    lines.emplace_back(start, i - start);
    // A CR directly followed by LF is one break, so text a, CR, LF, b gives (0, 1) and (3, 1) with
    // no empty line between.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      ++i;
    start = i + 1;
  }
  // After a final break, start equals the size, so no empty line is added.
  if (start < text.size())
    lines.emplace_back(start, text.size() - start);
  return lines;
}

char16_t OemGlyph(uint8_t byte)
{
  // The order matters: control bytes take their picture, then ASCII passes as is, then 0x7F alone,
  // and only bytes from 0x80 index UpperHalf, which starts there.
  if (byte < 0x20)
    return ControlPictures[byte];
  if (byte < 0x7F)
    return byte;
  if (byte == 0x7F)
    return 0x2302;
  return UpperHalf[byte - 0x80];
}

namespace {

// Every glyph in the tables is below 0x10000, so one to three bytes suffice; 0x100, for instance,
// gives C4 80.
void AppendUtf8(std::string& out, char16_t glyph)
{
  if (glyph < 0x80) {
    out += static_cast<char>(glyph);
  } else if (glyph < 0x800) {
    out += static_cast<char>(0xC0 | glyph >> 6);
    out += static_cast<char>(0x80 | (glyph & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | glyph >> 12);
    out += static_cast<char>(0x80 | (glyph >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (glyph & 0x3F));
  }
}

} // namespace

std::string OemToUtf8(std::string_view line)
{
  std::string text;
  text.reserve(line.size() + line.size() / 2);
  for (const char c : line)
    AppendUtf8(text, OemGlyph(static_cast<uint8_t>(c)));
  return text;
}

// FLines is split from the stored FDescription, not the argument, so its offsets point into this
// object's copy; this needs FDescription declared before FLines.
TTagText::TTagText(std::string_view description, std::span<const uint8_t> body,
                   std::shared_ptr<const void> bodyOwner)
    : FDescription(description), FLines(SplitLines(FDescription)), FBody(body),
      FBodyOwner(std::move(bodyOwner))
{
  for (const auto& line : FLines)
    FMaxLineLength = std::max(FMaxLineLength, line.second);
  // All dump lines but the last hold 16 bytes, so the first is the widest; a 5-byte body gives 17
  // + 15 = 32. An empty body adds no width.
  if (!FBody.empty()) {
    const size_t widest = std::min(FBody.size(), size_t{BytesPerLine});
    FMaxLineLength = std::max(FMaxLineLength, CharColumnWidth + 1 + 3 * widest);
  }
}

std::string TTagText::Utf8Text() const
{
  std::string text;
  for (int64_t i = 0; i < LineCount(); ++i)
    text += OemToUtf8(Line(i)) + '\n';
  return text;
}

int64_t TTagText::DumpLineCount() const
{
  return LinesForBytes(FBody.size());
}

std::span<const uint8_t> TTagText::DumpBytes(int64_t dumpLine) const
{
  const size_t start = static_cast<size_t>(dumpLine) * BytesPerLine;
  return FBody.subspan(start, std::min(FBody.size() - start, size_t{BytesPerLine}));
}

std::string TTagText::Line(int64_t i, size_t from, size_t count) const
{
  if (i < 0 || i >= LineCount())
    return {};
  if (i < DescriptionLineCount()) {
    const auto [start, length] = FLines[static_cast<size_t>(i)];
    if (from >= length)
      return {};
    return FDescription.substr(start + from, std::min(count, length - from));
  }
  std::string line = HexDumpLine(DumpBytes(i - DescriptionLineCount()));
  // The whole line is returned without another copy; otherwise from is clamped so that substr
  // returns empty instead of throwing past the end.
  return from == 0 && count >= line.size() ? line : line.substr(std::min(from, line.size()), count);
}

size_t TTagText::LineLength(int64_t i) const
{
  if (i < 0 || i >= LineCount())
    return 0;
  if (i < DescriptionLineCount())
    return FLines[static_cast<size_t>(i)].second;
  return CharColumnWidth + 1 + 3 * DumpBytes(i - DescriptionLineCount()).size();
}
