// Movies generated for the benchmarks, written to the temporary folder.
#pragma once

#include "base/SWFStreams.h"

#include <cstdint>
#include <span>
#include <string>

// Appends one record: the short header form for bodies up to 62 bytes.
void WriteRecord(TStream& out, uint16_t tagCode, std::span<const uint8_t> body);

// Writes a movie of 550 x 400 pixels at 24 frames a second that holds the
// records, with an exact FileLength.
void WriteMovieFile(const std::string& path, std::span<const uint8_t> records,
                    uint16_t frameCount = 1);

// The path of a file in the temporary folder, removed when the program ends.
std::string BenchFile(const std::string& name);

// A movie of 194 MB: 1,000,000 small tags, five of 25 MiB and the end
// tag, 1,000,006 records in all.
void WriteLargeMovie(const std::string& path);

// The movie above, written once per process. Returns its path.
const std::string& LargeMovieFile();
