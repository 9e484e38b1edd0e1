// Integers in a byte block: little-endian, as SWF, BMP and the SWF picture
// formats store them, and big-endian, as PNG does. Callers have checked that
// the bytes are there (a stream reader owns the bounds of outside data).
#pragma once

#include <cstdint>
#include <vector>

inline uint16_t GetLittleEndian16(const uint8_t* p)
{
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t GetLittleEndian32(const uint8_t* p)
{
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The low `bytes` bytes of value, least significant first.
inline void PutLittleEndian(uint8_t* p, uint32_t value, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    p[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void AppendLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void PutBigEndian32(uint8_t* p, uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}
