// The text page of a tag: its description split into lines, followed by a
// hex dump of its body. Shared by the window and the command-line tool, so
// that both show a tag exactly alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The lines of a text whose lines end at CR LF, a lone CR or a lone LF. A
// line break at the very end adds no empty line; an empty text has no lines.
std::vector<std::string> SplitLines(std::string_view text);

// What the character column shows for a byte, in UTF-8: a full stop below
// 0x20, the byte itself up to 0x7E, the glyph of code page 437 (the DOS
// character set) from 0x7F on.
std::string_view DumpGlyph(uint8_t byte);

// One dump line for 1 to 16 bytes: a 16-character column of glyphs (filled
// up with blanks for a short line), one blank, then each byte as two
// upper-case hex digits followed by a blank. No offset column.
std::string HexDumpLine(std::span<const uint8_t> bytes);

// Lays out the whole text page line by line on demand: the description lines
// first, then one dump line per 16 body bytes. Building a line costs the same
// whatever the body's size, so a view can show just the lines it has room for.
class TTagTextLayout {
public:
  static constexpr size_t BytesPerLine = 16;

  // The body is borrowed and must stay in place while the layout is used.
  TTagTextLayout(std::string_view description, std::span<const uint8_t> body);

  size_t LineCount() const { return FDescription.size() + DumpLineCount(); }
  size_t DescriptionLineCount() const { return FDescription.size(); }
  size_t DumpLineCount() const { return (FBody.size() + BytesPerLine - 1) / BytesPerLine; }

  // Line number line (checked), in UTF-8, without a line end.
  std::string Line(size_t line) const;
  // The line that shows the body byte at offset (checked).
  size_t LineOfOffset(size_t offset) const;

private:
  std::vector<std::string> FDescription;
  std::span<const uint8_t> FBody;
};
