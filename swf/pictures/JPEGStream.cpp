#include "pictures/JPEGStream.h"

#include "base/SWFBasicTypes.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr uint8_t MarkerByte = 0xFF;
constexpr uint8_t StartOfImage = 0xD8;
constexpr uint8_t EndOfImage = 0xD9;
constexpr uint8_t StartOfScan = 0xDA;

// SOF0 to SOF15; C4, C8 and CC in that range are tables and a reserved code.
bool IsFrameHeader(uint8_t code)
{
  return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// TEM, RST0-RST7, SOI and EOI carry no length.
bool StandsAlone(uint8_t code)
{
  return code == 0x01 || (code >= 0xD0 && code <= 0xD9);
}

} // namespace

ptrdiff_t FindBytePair(std::span<const uint8_t> block, uint8_t first, uint8_t second)
{
  const uint8_t pair[2] = {first, second};
  const auto found = std::search(block.begin(), block.end(), pair, pair + 2);
  return found == block.end() ? -1 : found - block.begin() + 2;
}

TJPEGStream JPEGFileStream(std::span<const uint8_t> file)
{
  const auto beginsWith = [file](std::initializer_list<uint8_t> bytes) {
    return file.size() >= bytes.size() && std::equal(bytes.begin(), bytes.end(), file.begin());
  };
  if (beginsWith({MarkerByte, StartOfImage}))
    return WellFormedJPEGStream(file);
  if (beginsWith({MarkerByte, EndOfImage, MarkerByte, StartOfImage}))
    return WellFormedJPEGStream(file.subspan(2));
  return {file, {}};
}

TJPEGStream WellFormedJPEGStream(std::span<const uint8_t> fromFirstStart)
{
  TSWFStreamReader reader(fromFirstStart.subspan(2), "JPEG data");
  // The byte at offset i from the reader's position, -1 past the end.
  const auto peek = [&reader](int64_t i) -> int {
    return i < reader.Remaining() ? reader.CurrentPointer()[i] : -1;
  };
  // The pieces of the data that the stream keeps, neighbours joined.
  std::vector<std::span<const uint8_t>> kept;
  const auto keep = [&kept](std::span<const uint8_t> piece) {
    if (!kept.empty() && kept.back().data() + kept.back().size() == piece.data())
      kept.back() = {kept.back().data(), kept.back().size() + piece.size()};
    else if (!piece.empty())
      kept.push_back(piece);
  };

  // Keep whole segments up to the frame header, leaving out start and end
  // markers. Anything unexpected ends the walk: the rest goes to the decoder
  // as it is, and the decoder tells what is wrong with it.
  while (peek(0) == MarkerByte && peek(1) >= 0) {
    const auto code = static_cast<uint8_t>(peek(1));
    if (code == MarkerByte) {  // fill byte before a marker
      reader.Skip(1);
      continue;
    }
    if (code == StartOfImage || code == EndOfImage) {
      reader.Skip(2);
      continue;
    }
    if (IsFrameHeader(code) || code == StartOfScan || StandsAlone(code) || peek(3) < 0)
      break;
    const int64_t length = peek(2) << 8 | peek(3);
    if (length < 2 || 2 + length > reader.Remaining())
      break;
    keep(reader.ReadBytes(2 + length));
  }
  keep(reader.ReadBytes(reader.Remaining()));

  // One piece right behind a start marker: the data hold the stream.
  if (kept.size() == 1) {
    const size_t start = static_cast<size_t>(kept[0].data() - fromFirstStart.data());
    if (fromFirstStart[start - 2] == MarkerByte && fromFirstStart[start - 1] == StartOfImage)
      return {fromFirstStart.subspan(start - 2), {}};
  }
  TJPEGStream stream;
  stream.Rewritten = {MarkerByte, StartOfImage};
  for (const std::span<const uint8_t> piece : kept)
    stream.Rewritten.insert(stream.Rewritten.end(), piece.begin(), piece.end());
  return stream;
}
