// Helpers shared by the tests, the fuzz targets and the benchmarks: byte
// vectors from hex text, records and movies built in memory, files and
// scratch folders. Free of GoogleTest, so that every one of them can use it.
#pragma once

#include "movie/SWFParser.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

// "B5 3C" -> {0xB5, 0x3C}; blanks are ignored.
Bytes Hex(std::string_view text);

// One record: the short header form for bodies up to 62 bytes unless
// longForm is set.
Bytes Record(uint16_t tagCode, const Bytes& body, bool longForm = false);

// The header fields a movie made by Movie may differ in.
struct TMovieHeader {
  uint8_t Version = 6;
  uint8_t FrameRate = 12;  // frames a second
  uint16_t FrameCount = 1;
};

// A whole uncompressed movie with an exact FileLength, a 16-bit RECT of
// 550 x 400 pixels, and the given records.
Bytes Movie(const Bytes& records, const TMovieHeader& header = {});

// The movie of a file, loaded as the window loads it.
TSWFParser LoadedMovie(const std::filesystem::path& file);

// A movie whose record at index has the code and body (in the long header
// form, as many writers give picture tags), after index ShowFrame records:
// one record as a loaded movie holds it, with errors that name it there.
TSWFParser MovieWithRecord(uint16_t tagCode, const Bytes& body, int32_t index = 0);

// The bytes SaveToStream writes.
Bytes Saved(TSWFParser& movie);

Bytes ReadFile(const std::filesystem::path& path);
// Throws std::runtime_error when the file cannot be written whole.
void WriteFile(const std::filesystem::path& path, const Bytes& bytes);

// A fresh folder, removed with everything in it when the object goes.
class TScratchFolder {
public:
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path operator/(const std::string& name) const { return FPath / name; }

private:
  std::filesystem::path FPath;
};

// What is in a folder, by name, sorted: a save leaves no temporary file behind.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);

// The lines of a text, without their ends.
std::vector<std::string> Lines(const std::string& text);

// Path of a committed test file.
std::filesystem::path TestData(const std::string& name);

// Concatenation of byte vectors, for building records.
inline Bytes operator+(Bytes a, const Bytes& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
