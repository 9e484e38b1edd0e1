// The --max-memory option of every command that reads movies: how much one
// movie or one picture may take, as the library's limits.
#pragma once

#include "base/MemoryLimits.h"
#include "CommandLine.h"

#include <cstdint>
#include <string>

inline constexpr TOptionSpec MaxMemoryOption{"--max-memory", true};

// A SIZE: a whole number of bytes, or one followed by K, M, G or T (powers
// of 1024; either case, an optional B or iB after: 512M, 2GiB), or "none"
// for no limit. Anything else, 0 and sizes beyond 2^64 raise EUsageError.
TMemoryLimits ParseMemorySize(const std::string& text);

// The limits of a command that holds one movie at a time: --max-memory, or
// no limit when it is not given.
TMemoryLimits MemoryLimitsOf(const TCommandLine& line);

// The limits of each of `workers` workers that hold a movie each:
// --max-memory, or by default half the machine's memory shared among them,
// but never less than MinWorkerMemory each (none where the machine's memory
// cannot be learnt).
TMemoryLimits WorkerMemoryLimits(const TCommandLine& line, unsigned workers);
TMemoryLimits DefaultWorkerMemoryLimits(uint64_t machineMemory, unsigned workers);
inline constexpr uint64_t MinWorkerMemory = uint64_t{256} << 20;
