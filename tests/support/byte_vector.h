// Little-endian words, alignment and a deterministic filler for the byte vectors that the
// sample builders assemble.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testpe {

// v rounded up to a multiple of a; a of 0 leaves it as it is.
inline uint32_t AlignUp(uint32_t v, uint32_t a) { return a == 0 ? v : (v + a - 1) / a * a; }

inline uint32_t GetLe32(const std::vector<uint8_t>& v, size_t off) {
  return static_cast<uint32_t>(v[off]) | (static_cast<uint32_t>(v[off + 1]) << 8) |
         (static_cast<uint32_t>(v[off + 2]) << 16) | (static_cast<uint32_t>(v[off + 3]) << 24);
}

inline void PutLe32(std::vector<uint8_t>& v, size_t off, uint32_t x) {
  for (size_t i = 0; i < 4; ++i) v[off + i] = static_cast<uint8_t>(x >> (8 * i));
}

// The `length` bytes of v from `from` on, as a vector of their own.
inline std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t from, size_t length) {
  const auto first = v.begin() + static_cast<std::ptrdiff_t>(from);
  return std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(length));
}

// Bytes from a xorshift generator, so that a sample is the same on every run.
inline void FillPseudoRandom(uint8_t* p, size_t n, uint32_t seed) {
  uint32_t x = seed;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    p[i] = static_cast<uint8_t>(x);
  }
}

}  // namespace testpe
