// What the text page shows for one tag: its description, line by line, then
// the hex dump of its body. Dump lines are made only when asked for, straight
// from the body, so a body of many megabytes costs nothing until its lines
// are looked at. No Qt here: the lines are 8-bit text, drawn through the DOS
// code page 437 (OemGlyph).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A hex dump line: the bytes as characters in a column of 16 (bytes below
// 0x20 as a full stop, a short line padded with blanks), one blank, then two
// upper-case hex digits and a blank for each byte. Takes 1 to 16 bytes.
std::string HexDumpLine(std::span<const uint8_t> bytes);

// The line starts and lengths of text whose lines end at CR LF, a lone CR or
// a lone LF. A break at the very end adds no empty line; empty text has none.
std::vector<std::pair<size_t, size_t>> SplitLines(std::string_view text);

// The glyph of a byte in the DOS code page 437, as Unicode: 0x20 to 0x7E are
// ASCII, 0x7F is U+2302, 0x80 to 0xFF the accented letters, box drawing and
// symbols of that page, 0x01 to 0x1F its pictures (smiley, card suits...).
char16_t OemGlyph(uint8_t byte);

// An 8-bit line as UTF-8, each byte through OemGlyph: how the command line
// and the Python module give the text page's lines to a terminal or a str.
std::string OemToUtf8(std::string_view line);

class TTagText {
public:
  static constexpr int BytesPerLine = 16;
  static constexpr size_t FullDumpLineLength = 65;

  // No lines at all.
  TTagText() = default;
  // The body is referred to, not copied: it must stay as it is while this
  // text lives. The text shares bodyOwner, which holds the body's bytes (a
  // movie's TSWFParser::BodyOwner), so that nobody else need keep them.
  TTagText(std::string_view description, std::span<const uint8_t> body,
           std::shared_ptr<const void> bodyOwner = {});

  int64_t LineCount() const { return DescriptionLineCount() + DumpLineCount(); }
  int64_t DescriptionLineCount() const { return static_cast<int64_t>(FLines.size()); }
  int64_t DumpLineCount() const;
  // Line i, 0 <= i < LineCount(), without its line end; or count characters
  // of it from column from on (fewer where it ends).
  std::string Line(int64_t i, size_t from = 0, size_t count = std::string::npos) const;
  size_t LineLength(int64_t i) const;
  // The length of the longest line.
  size_t MaxLineLength() const { return FMaxLineLength; }

  std::span<const uint8_t> Body() const { return FBody; }
  // Every line as UTF-8 (OemToUtf8), each ended by '\n'.
  std::string Utf8Text() const;

private:
  std::span<const uint8_t> DumpBytes(int64_t dumpLine) const;

  std::string FDescription;
  std::vector<std::pair<size_t, size_t>> FLines;  // start and length in FDescription
  std::span<const uint8_t> FBody;
  std::shared_ptr<const void> FBodyOwner;
  size_t FMaxLineLength = 0;
};
