// A large generated movie for the load and save benchmarks.
#pragma once

#include <string>

// Writes (once per process) a movie of about 200 MB: about 1,000,000 small
// tags and a few multi-megabyte ones. Returns its path.
const std::string& LargeMovieFile();
