// Little-endian access to byte buffers, and the named wraps of the virus's arithmetic.
// Fields read into byte buffers are decoded here, never by casting a buffer to a structure,
// which could be misaligned. Where a whole PE record is read, it is read straight into its
// structure from pe_format.h instead: those are laid out as on disk (checked there) and both
// hosts are little-endian, so alignment and byte order cannot bite.
#pragma once

#include <cstdint>

inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void store_le32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// The virus's arithmetic is modulo 2^32 on purpose; these name the intended wraps.
inline uint32_t Wrap32Add(uint32_t a, uint32_t b) { return a + b; }
inline uint32_t Wrap32Sub(uint32_t a, uint32_t b) { return a - b; }
