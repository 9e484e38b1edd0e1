/*
 * Turns a parsed movie's header and load warnings into text and JSON: the frame rate as an exact
 * decimal, the signature and warning kind as names, and one JSON object for the file, its header
 * and its warnings.
 */
#include "MovieFacts.h"

#include "base/SWFErrors.h"

#include <filesystem>
#include <system_error>

std::string FrameRateText(uint16_t frameRate)
{
  // The high byte is the whole part and the low byte counts 256ths: 0x0C80 gives 12, and 128 *
  // 390625 = 50000000, cut to "12.5".
  std::string text = std::to_string(frameRate >> 8);
  // A 256th is 0.00390625: eight decimals say every fraction exactly.
  const unsigned fraction = (frameRate & 0xFFu) * 390625u;
  if (fraction == 0)
    return text;
  // Zero padding keeps small fractions in place, so a low byte of 1 gives "00390625"; the fraction
  // is nonzero here, so a nonzero digit always exists to cut after.
  std::string decimals = Format("%08u", fraction);
  decimals.erase(decimals.find_last_not_of('0') + 1);
  return text + "." + decimals;
}

std::string_view FileSignature(TSWFCompression compression)
{
  switch (compression) {
  case TSWFCompression::ZLib: return "CWS";
  case TSWFCompression::LZMA: return "ZWS";
  case TSWFCompression::None: break;
  }
  // None, and any value outside the enumeration, are FWS.
  return "FWS";
}

std::string_view WarningKindName(TSWFWarningKind kind)
{
  switch (kind) {
  case TSWFWarningKind::RecordCutOff: return "record-cut-off";
  case TSWFWarningKind::CompressedData: return "compressed-data";
  case TSWFWarningKind::FileLength: break;
  }
  return "file-length";
}

namespace {

std::string HeaderJson(const TSWFParser& movie)
{
  // frameRate goes in as raw JSON, so it is a number such as 12.5, not a quoted string.
  return TJsonObject()
      .AddString("signature", FileSignature(movie.Compression()))
      .AddNumber("version", movie.Version())
      .AddNumber("fileLength", movie.FileLength())
      .AddNumber("width", movie.Width())
      .AddNumber("height", movie.Height())
      .AddJson("frameRate", FrameRateText(movie.FrameRate))
      .AddNumber("frameCount", movie.FrameCount)
      .AddNumber("tagCount", static_cast<int64_t>(movie.Tags().size()))
      .Text();
}

std::string WarningsJson(const std::vector<TSWFLoadWarning>& warnings)
{
  std::vector<std::string> items;
  for (const TSWFLoadWarning& warning : warnings) {
    TJsonObject item;
    item.AddString("kind", WarningKindName(warning.Kind))
        .AddNumber("offset", static_cast<int64_t>(warning.Offset));
    // A negative index marks a warning about the whole movie, written as null.
    if (warning.TagIndex >= 0)
      item.AddNumber("tagIndex", warning.TagIndex);
    else
      item.AddJson("tagIndex", "null");
    items.push_back(item.AddNumber("bytesIgnored", static_cast<int64_t>(warning.BytesIgnored))
                        .AddString("text", warning.Text)
                        .Text());
  }
  return JsonArray(items);
}

} // namespace

TJsonObject MovieFileJson(const std::string& path, uint64_t fileSize, const TSWFParser& movie)
{
  TJsonObject json;
  json.AddNumber("schema", JsonSchema)
      .AddString("path", path)
      .AddNumber("size", static_cast<int64_t>(fileSize))
      .AddString("compression", CompressionName(movie.Compression()))
      .AddJson("header", HeaderJson(movie))
      .AddJson("warnings", WarningsJson(movie.LoadWarnings()));
  return json;
}

uint64_t FileSizeOf(const std::string& path)
{
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  // Any failure gives 0, as does an empty file, so the two cannot be told apart.
  return error ? 0 : size;
}
