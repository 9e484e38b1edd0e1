// How much memory one movie or one picture may take. A run over an archive
// must not be stopped, nor the machine made to swap, by one movie that
// inflates to gigabytes or one picture of a few bytes that claims 16384 x
// 16384 pixels. The limit is data handed to the readers that make the large
// blocks (the inflated movie, the drawn picture), which check it before
// they allocate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct TMemoryLimits {
  // The most bytes that one movie (its uncompressed data) or one drawn
  // picture (width x height x 4) may take, each on its own; none for no
  // limit.
  std::optional<uint64_t> MaxBytes;

  bool Allows(uint64_t bytes) const { return !MaxBytes || bytes <= *MaxBytes; }
};

// A size for people: whole GiB, MiB or KiB where it is one, else bytes:
// "512 MiB", "1 GiB", "1000 bytes".
std::string ByteSizeText(uint64_t bytes);

// Raises an error of kind OverMemoryLimit when `needed` bytes are more than
// the limit allows: "<what> needs <needed>, more than the memory limit of
// <limit>". The caller attaches the file or tag it is about.
void RequireWithinLimit(const TMemoryLimits& limits, uint64_t needed, const std::string& what);
