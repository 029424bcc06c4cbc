// Bytes in which every position passes the variant A engine's test of the low bytes alone, so
// that its block search has to give every part the dword test.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engines/variant_a/variant_a_engine.h"
#include "tests/support/byte_vector.h"

namespace variant_a_test {

// Each byte follows from the bytes 4 and 8 before it, so that at every position
// lo(key1) + lo(key1) == lo(want) + lo(key0). Whether a position also passes the dword test
// is left to chance: about one in 2^24.
inline void FillLowBytesMatching(uint8_t* p, size_t n, uint32_t seed) {
  const uint8_t low0 = static_cast<uint8_t>(CVariantAEngine::kPlain0);
  const uint8_t low1 = static_cast<uint8_t>(CVariantAEngine::kPlain1);
  const uint8_t low2 = static_cast<uint8_t>(CVariantAEngine::kPlain2);
  testpe::FillPseudoRandom(p, n < 8 ? n : 8, seed);
  for (size_t i = 8; i < n; ++i) {
    const uint8_t key0 = static_cast<uint8_t>(p[i - 8] ^ low0);
    const uint8_t key1 = static_cast<uint8_t>(p[i - 4] ^ low1);
    p[i] = static_cast<uint8_t>(low2 ^ static_cast<uint8_t>(key1 + key1 - key0));
  }
}

}  // namespace variant_a_test
