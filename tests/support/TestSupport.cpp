/*
 * Builds test inputs: bytes from hex text, tag records, and whole uncompressed movies whose length
 * field is patched in last. File helpers read and write whole files. TScratchFolder makes a
 * private temporary folder and removes it, with its contents, on destruction.
 */
#include "TestSupport.h"

#include "base/ByteOrder.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>

Bytes Hex(std::string_view text)
{
  Bytes bytes;
  std::string digits;
  for (char c : text)
    if (c != ' ')
      digits += c;
  if (digits.size() % 2 != 0)
    throw std::invalid_argument("odd number of hex digits");
  for (size_t i = 0; i < digits.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return bytes;
}

Bytes Record(uint16_t tagCode, const Bytes& body, bool longForm)
{
  Bytes record;
  // A length of 63 in the short header marks the long form, so bodies of 63 bytes or more must use
  // it. For example, code 1 with an empty body gives 0x0040, written as 40 00.
  const bool useLong = longForm || body.size() >= 63;
  AppendLittleEndian(record, static_cast<uint16_t>(tagCode << 6 | (useLong ? 63 : body.size())), 2);
  if (useLong)
    AppendLittleEndian(record, static_cast<uint32_t>(body.size()), 4);
  record.insert(record.end(), body.begin(), body.end());
  return record;
}

Bytes Movie(const Bytes& records, const TMovieHeader& header)
{
  Bytes movie = {'F', 'W', 'S', header.Version, 0, 0, 0, 0};
  // 21 bytes: 8 of signature, version and length, 9 of frame bytes, 2 of rate and 2 of count.
  movie.reserve(21 + records.size());
  const Bytes frame = Hex("80 00 01 57 C0 00 00 FA 00");
  movie.insert(movie.end(), frame.begin(), frame.end());
  // The rate is 8.8 fixed point, so 12 becomes 0x0C00, written as 00 0C.
  AppendLittleEndian(movie, uint32_t{header.FrameRate} << 8, 2);
  AppendLittleEndian(movie, header.FrameCount, 2);
  movie.insert(movie.end(), records.begin(), records.end());
  for (int i = 0; i < 4; ++i)
    movie[4 + i] = static_cast<uint8_t>(movie.size() >> (8 * i));
  return movie;
}

TSWFParser LoadedMovie(const std::filesystem::path& file)
{
  TSWFParser movie;
  movie.LoadFromFile(file.string());
  return movie;
}

TSWFParser MovieWithRecord(uint16_t tagCode, const Bytes& body, int32_t index)
{
  Bytes records;
  // index empty code-1 records come first, so the given record becomes tag number index.
  for (int32_t i = 0; i < index; ++i)
    records = std::move(records) + Record(1, {});
  TSWFParser movie;
  movie.LoadFromBytes(Movie(std::move(records) + Record(tagCode, body, true)));
  return movie;
}

Bytes Saved(TSWFParser& movie)
{
  TMemoryStream stream;
  movie.SaveToStream(stream);
  return stream.TakeBytes();
}

Bytes ReadFile(const std::filesystem::path& path)
{
  // In one read: byte by byte, a file of tens of megabytes took a second.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in)
    return {};
  // Opened at the end, tellg gives the size, and gcount trims the result if fewer bytes arrive. A
  // missing file gives empty bytes, just as an empty file does.
  Bytes bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check makes a failed flush count as a failed write.
  out.close();
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

TScratchFolder::TScratchFolder()
{
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvin-test-XXXXXX").string();
  // mkdtemp replaces the X's in place and creates the folder with mode 0700.
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a scratch folder");
  FPath = pattern;
}

TScratchFolder::~TScratchFolder()
{
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(FPath, ignored);
}

std::filesystem::path TestData(const std::string& name)
{
  return std::filesystem::path(QUORVIN_TEST_DATA) / name;
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives no fixed order, so sorting makes the list comparable.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}
