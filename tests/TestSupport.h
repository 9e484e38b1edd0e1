// Helpers shared by the library tests: byte vectors from hex text, small
// movies built in memory, and a scratch folder.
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

// A whole movie with an exact FileLength, a 16-bit RECT of 550 x 400 pixels,
// frame rate 12 and frame count 1, and the given records.
Bytes Movie(const Bytes& records, uint8_t version = 6);

// The bytes SaveToStream writes.
Bytes Saved(TSWFParser& movie);

Bytes ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const Bytes& bytes);

// A fresh folder, removed with everything in it when the object goes.
class TScratchFolder {
public:
  TScratchFolder();
  ~TScratchFolder();
  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path operator/(const std::string& name) const { return FPath / name; }

private:
  std::filesystem::path FPath;
};

// Path of a committed test file.
std::filesystem::path TestData(const std::string& name);

// Concatenation of byte vectors, for building records.
inline Bytes operator+(Bytes a, const Bytes& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
