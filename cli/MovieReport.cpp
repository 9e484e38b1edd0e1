/*
 * Builds one HTML page for a movie as a string: a header table with load warnings, a figure for
 * every picture tag, and a table of all tags. Each picture is drawn, reduced by Thumbnail to at
 * most 256 pixels a side, encoded as PNG and embedded as a base64 data URL, so the page needs no
 * other files. Picture figures carry the id tag<index>, which the tag table links to. Text from
 * the movie or the path passes through Html before it is written.
 */
#include "MovieReport.h"

#include "base/SWFErrors.h"
#include "base/SWFStreams.h"
#include "movie/PictureFindings.h"
#include "movie/PictureTags.h"
#include "MovieFacts.h"
#include "pictures/ImageWriters.h"

#include <nettle/base64.h>

#include <sstream>

namespace {

// Matches the 256-pixel boxes of the .picture rules in Style.
constexpr int ThumbnailSide = 256;

// Replaces the four characters with special meaning in element text and in double-quoted
// attributes, the only kind of attribute the page writes.
std::string Html(std::string_view text)
{
  std::string out;
  for (const char c : text)
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: out += c;
    }
  return out;
}

std::string Base64(std::span<const uint8_t> bytes)
{
  // The raw encoder writes no terminator, so the string is sized exactly to the encoded length the
  // macro gives.
  std::string text(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
  base64_encode_raw(text.data(), bytes.size(), bytes.data());
  return text;
}

std::string PngDataUrl(const TAlphaBitmap& picture)
{
  TMemoryStream png;
  WritePNG(Straightened(picture), png);
  return "data:image/png;base64," + Base64(png.Bytes());
}

// The checkerboard behind each picture shows through transparent pixels; object-fit contain fits a
// thumbnail into its box, and pixelated rendering keeps enlarged pixels sharp.
constexpr const char* Style = R"(
body { font: 14px/1.4 sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.4em; } h2 { font-size: 1.15em; margin-top: 1.5em; }
table { border-collapse: collapse; } td, th { border: 1px solid #ccc; padding: 2px 8px; text-align: left; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
.pictures { display: flex; flex-wrap: wrap; gap: 12px; }
figure { margin: 0; border: 1px solid #ccc; padding: 8px; width: 272px; }
.picture { width: 256px; height: 256px; display: flex; align-items: center; justify-content: center;
  background-color: #fff; background-image: linear-gradient(45deg, #ccc 25%, transparent 25%, transparent 75%, #ccc 75%),
  linear-gradient(45deg, #ccc 25%, transparent 25%, transparent 75%, #ccc 75%);
  background-size: 16px 16px; background-position: 0 0, 8px 8px; }
.picture img { width: 256px; height: 256px; object-fit: contain; image-rendering: pixelated; }
.fault { color: #a00; } .note { color: #666; } .error { color: #a00; font-weight: bold; }
figcaption { margin-top: 6px; }
)";

void HeaderSection(const std::string& path, const TSWFParser& movie, std::ostream& out)
{
  out << "<h1>" << Html(path) << "</h1>\n<table>\n";
  const auto row = [&](const char* name, const std::string& value) {
    out << "<tr><th>" << name << "</th><td>" << Html(value) << "</td></tr>\n";
  };
  row("Compression", std::string(FileSignature(movie.Compression())));
  row("Version", std::to_string(movie.Version()));
  row("Size", Format("%d x %d pixels", movie.Width(), movie.Height()));
  row("Frame rate", FrameRateText(movie.FrameRate));
  row("Frames", std::to_string(movie.FrameCount));
  row("FileLength", std::to_string(movie.FileLength()));
  row("Tags", std::to_string(movie.Tags().size()));
  out << "</table>\n";
  for (const TSWFLoadWarning& warning : movie.LoadWarnings())
    out << "<p class=\"fault\">Warning: " << Html(warning.Text) << "</p>\n";
}

void PictureFigure(const TSWfTag& tag, TPictureTagKind kind, const TSWFParser& movie, std::ostream& out)
{
  out << "<figure id=\"tag" << tag.Index << "\"><div class=\"picture\">";
  // drawn stays empty if reading the header or drawing throws, and FindPictureFaults is then given
  // a null picture; facts keeps its short form when the header cannot be read.
  std::optional<TAlphaBitmap> drawn;
  std::string facts = Format("tag %d, %s", tag.Index, std::string(PictureTagKindName(kind)).c_str());
  std::string failure;
  // Any exception, including one from PNG encoding, is caught and shown in the caption, so one bad
  // picture does not stop the page.
  try {
    const TPictureHeader header = ReadPictureHeader(tag, movie);
    facts = Format("tag %d, character %u, %s, %s, %d x %d%s", tag.Index, unsigned{header.CharacterID},
                   std::string(PictureTagKindName(kind)).c_str(), std::string(PictureFormatName(header.Format)).c_str(),
                   header.Width, header.Height, header.HasAlpha ? ", alpha" : "");
    drawn = DrawPicture(tag, movie);
    // A picture of zero width or height gets no img, only its caption.
    if (drawn->Width() > 0 && drawn->Height() > 0)
      out << "<img alt=\"tag " << tag.Index << "\" src=\"" << PngDataUrl(Thumbnail(*drawn, ThumbnailSide)) << "\">";
  } catch (const std::exception& error) {
    failure = ErrorOf(error).what();
  }
  out << "</div><figcaption>" << Html(facts);
  if (!failure.empty())
    out << "<div class=\"error\">" << Html(failure) << "</div>";
  for (const TPictureFinding& finding : FindPictureFaults(tag, movie, drawn ? &*drawn : nullptr))
    out << "<div class=\"" << FindingLevelName(finding.Level) << "\">" << Html(finding.Name) << ": "
        << Html(finding.Text) << "</div>";
  out << "</figcaption></figure>\n";
}

void TagTable(const TSWFParser& movie, std::ostream& out)
{
  out << "<h2>Tags</h2>\n<table>\n<tr><th>index</th><th>code</th><th>name</th><th>length</th><th>header</th></tr>\n";
  for (const TSWfTag& tag : movie.Tags()) {
    out << "<tr><td class=\"n\">";
    // Only picture tags have a figure, so only they get a link to #tag<index>.
    if (PictureTagKindOf(tag))
      out << "<a href=\"#tag" << tag.Index << "\">" << tag.Index << "</a>";
    else
      out << tag.Index;
    out << "</td><td class=\"n\">" << tag.TagCode << "</td><td>" << Html(tag.GetTagName()) << "</td><td class=\"n\">"
        << tag.BodyLength() << "</td><td>" << (tag.Form() == THeaderForm::Long ? "long" : "short") << "</td></tr>\n";
  }
  out << "</table>\n";
}

} // namespace

TAlphaBitmap Thumbnail(const TAlphaBitmap& picture, int maxSide)
{
  int step = 1;
  // step is the smallest whole factor that brings both rounded-up sides within maxSide: 1000 x 300
  // with maxSide 256 gives step 4 (250 x 75), since step 3 still leaves 334 columns.
  while ((picture.Width() + step - 1) / step > maxSide || (picture.Height() + step - 1) / step > maxSide)
    ++step;
  if (step == 1)
    return picture;
  const int width = (picture.Width() + step - 1) / step;
  const int height = (picture.Height() + step - 1) / step;
  TAlphaBitmap small;
  small.SetSize(width, height, picture.HasAlpha(), picture.Form());
  for (int y = 0; y < height; ++y) {
    // Nearest-pixel sampling: row y and column x of the result take the three bytes at row y *
    // step and column x * step, and the alpha byte from a separate line when the picture has one.
    const uint8_t* from = picture.ScanLine(y * step);
    uint8_t* to = small.ScanLine(y);
    for (int x = 0; x < width; ++x)
      std::copy_n(from + 3 * x * step, 3, to + 3 * x);
    if (picture.HasAlpha()) {
      const uint8_t* alpha = picture.AlphaLine(y * step);
      uint8_t* smallAlpha = small.AlphaLine(y);
      for (int x = 0; x < width; ++x)
        smallAlpha[x] = alpha[x * step];
    }
  }
  return small;
}

std::string MovieReportPage(const std::string& path, const TSWFParser& movie)
{
  std::ostringstream out;
  out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" << Html(path)
      << "</title><style>" << Style << "</style></head><body>\n";
  HeaderSection(path, movie, out);
  out << "<h2>Pictures</h2>\n<div class=\"pictures\">\n";
  // Counted so that a movie without picture tags gets a line saying so instead of an empty
  // section.
  size_t pictures = 0;
  for (const TSWfTag& tag : movie.Tags())
    if (const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag)) {
      PictureFigure(tag, *kind, movie, out);
      ++pictures;
    }
  if (pictures == 0)
    out << "<p>No picture tags.</p>\n";
  out << "</div>\n";
  TagTable(movie, out);
  out << "</body></html>\n";
  return out.str();
}
