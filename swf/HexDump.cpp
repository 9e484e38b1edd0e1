/*
 * Turns a tag's description and body into the lines of one text page. SplitLines breaks the
 * description at its line ends. HexDumpLine renders up to 16 body bytes as a padded glyph column
 * followed by hex pairs, with each glyph picked by DumpGlyph. TTagTextLayout keeps the split
 * description and a borrowed view of the body, and maps each line number either to a stored
 * description line or to a dump line built on request.
 */
#include "HexDump.h"

#include "SWFErrors.h"

#include <algorithm>

namespace {

constexpr uint8_t FirstPrintable = 0x20;
constexpr uint8_t FirstCodePageGlyph = 0x7F;

// Code page 437 from 0x7F on, as UTF-8.
constexpr const char* CodePage437[] = {
    "⌂", // 7F
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å", // 80
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ", // 90
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»", // A0
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐", // B0
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧", // C0
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀", // D0
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩", // E0
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\xC2\xA0", // F0
};
// The table starts at 0x7F, so it needs one entry for each byte from there up to 0xFF: 129
// entries.
static_assert(std::size(CodePage437) == 0x100 - FirstCodePageGlyph);

// The printable ASCII characters, each standing for itself.
constexpr std::string_view Ascii =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
static_assert(Ascii.size() == FirstCodePageGlyph - FirstPrintable);

constexpr char HexDigits[] = "0123456789ABCDEF";

} // namespace

std::vector<std::string> SplitLines(std::string_view text)
{
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    // A text with no further break gives npos, which is clamped to the size so that the last line
    // runs to the end.
    const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    // A CR directly followed by LF counts as one break, so "a\r\nb" gives "a" and "b", while
    // "a\n\nb" keeps an empty middle line; the loop stops once start reaches the end, so a
    // trailing break adds nothing.
    start = end + 1;
    if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
      ++start;
  }
  return lines;
}

std::string_view DumpGlyph(uint8_t byte)
{
  if (byte < FirstPrintable)
    return ".";
  if (byte < FirstCodePageGlyph)
    return Ascii.substr(byte - FirstPrintable, 1);
  return CodePage437[byte - FirstCodePageGlyph];
}

std::string HexDumpLine(std::span<const uint8_t> bytes)
{
  constexpr size_t Width = TTagTextLayout::BytesPerLine;
  // Refusing empty input and more than Width bytes keeps the padding count below from wrapping.
  if (bytes.empty() || bytes.size() > Width)
    throw ESWFError(Format("A dump line holds 1 to %zu bytes, not %zu", Width, bytes.size()));
  std::string line;
  // Room for the longest line: up to three UTF-8 bytes per glyph, the separating blank, and three
  // characters per hex byte.
  line.reserve(Width * 3 + 1 + Width * 3);
  for (uint8_t byte : bytes)
    line += DumpGlyph(byte);
  // Pads a short line's glyph column so its hex column starts where a full line's does; 5 bytes
  // get 11 blanks.
  line.append(Width - bytes.size(), ' ');
  line += ' ';
  for (uint8_t byte : bytes) {
    line += HexDigits[byte >> 4];
    line += HexDigits[byte & 0x0F];
    line += ' ';
  }
  return line;
}

TTagTextLayout::TTagTextLayout(std::string_view description, std::span<const uint8_t> body)
    : FDescription(SplitLines(description)), FBody(body)
{
}

std::string TTagTextLayout::Line(size_t line) const
{
  if (line >= LineCount())
    throw ESWFError(Format("Line %zu lies outside a text of %zu lines", line, LineCount()));
  if (line < FDescription.size())
    return FDescription[line];
  const size_t offset = (line - FDescription.size()) * BytesPerLine;
  return HexDumpLine(FBody.subspan(offset, std::min(BytesPerLine, FBody.size() - offset)));
}

size_t TTagTextLayout::LineOfOffset(size_t offset) const
{
  if (offset >= FBody.size())
    throw ESWFError(Format("Offset %zu lies outside a body of %zu bytes", offset, FBody.size()));
  return FDescription.size() + offset / BytesPerLine;
}
