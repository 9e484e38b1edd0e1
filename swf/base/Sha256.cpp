/*
 * Ends the running SHA-256 hash and spells its digest as lower-case hexadecimal, two digits per
 * byte.
 */
#include "base/Sha256.h"

std::string TSha256::HexDigest()
{
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&FContext, sizeof digest, digest);
  static constexpr char Digits[] = "0123456789abcdef";
  std::string hex;
  for (const uint8_t byte : digest) {
    // High nibble first: byte 0xA7 becomes "a7".
    hex += Digits[byte >> 4];
    hex += Digits[byte & 15];
  }
  return hex;
}
