// SHA-256 fingerprints, computed by nettle.
#pragma once

#include <nettle/sha2.h>

#include <cstdint>
#include <span>
#include <string>

class TSha256 {
public:
  TSha256() { sha256_init(&FContext); }
  void Add(std::span<const uint8_t> bytes) { sha256_update(&FContext, bytes.size(), bytes.data()); }
  // The digest as 64 lower-case hexadecimal digits; the hash starts anew.
  std::string HexDigest();

private:
  sha256_ctx FContext;
};
