// A cap on the address space of the test process, so that a test can show
// that a small file cannot make a reader allocate a large block.
#pragma once

#include <cstddef>

// Limits the address space of the process while it lives. Not usable under
// AddressSanitizer, which reserves terabytes up front.
class TAddressSpaceLimit {
public:
  explicit TAddressSpaceLimit(size_t extraBytes);
  ~TAddressSpaceLimit();
  TAddressSpaceLimit(const TAddressSpaceLimit&) = delete;
  TAddressSpaceLimit& operator=(const TAddressSpaceLimit&) = delete;

  static bool Available();

private:
  unsigned long long FOldLimit = 0;
};
