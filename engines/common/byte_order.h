// Little-endian access to byte buffers, and the one bounds predicate of the engines.
// File data is read into byte buffers and decoded here; no buffer is cast to a structure
// where alignment or byte order could matter.
#pragma once

#include <cstddef>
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

// True when n bytes at off lie inside a buffer of len bytes. Written so that it cannot
// overflow: never off + n.
inline bool InBounds(size_t off, size_t n, size_t len) { return n <= len && off <= len - n; }

// The virus's arithmetic is modulo 2^32 on purpose; these name the intended wraps.
inline uint32_t Wrap32Add(uint32_t a, uint32_t b) { return a + b; }
inline uint32_t Wrap32Sub(uint32_t a, uint32_t b) { return a - b; }
