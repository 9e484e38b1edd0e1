// Movies generated for the benchmarks, written to the temporary folder.
#pragma once

#include "TestSupport.h"

#include <cstdint>
#include <string>

// Writes a movie of 550 x 400 pixels at 24 frames a second that holds the
// records, with an exact FileLength.
void WriteMovieFile(const std::string& path, const Bytes& records, uint16_t frameCount = 1);

// The path of a file in the temporary folder, removed when the program ends.
std::string BenchFile(const std::string& name);

// A movie of 194 MB: 1,000,000 small tags, five of 25 MiB and the end
// tag, 1,000,006 records in all.
void WriteLargeMovie(const std::string& path);

// The movie above, written once per process. Returns its path.
const std::string& LargeMovieFile();
