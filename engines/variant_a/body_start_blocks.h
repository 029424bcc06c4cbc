// The tests that the variant A body search runs on its buffer: one position, and a block of
// 256 positions at a time, split into 8 parts of 32 that the low bytes alone can rule out.
// Each block test comes as portable code and, where the target has SSE2, as vector code;
// both give the same answers.
#pragma once

#include <cstdint>
#include <cstring>

#include "engines/common/byte_order.h"
#include "engines/variant_a/variant_a_engine.h"

namespace body_start {

constexpr uint32_t kBlock = 256;
constexpr uint32_t kPart = 32;
constexpr uint32_t kParts = kBlock / kPart;
static_assert(kBlock % kPart == 0 && kPart % 16 == 0, "parts tile a block, vectors a part");

// le32 as one load, which the vectorizer can widen (the byte-wise form it cannot).
inline uint32_t LoadLe32(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, sizeof value);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  value = __builtin_bswap32(value);
#endif
  return value;
}

// Whether the dwords at p, p + 4 and p + 8 decrypt to the known plaintext with the key K and
// the step S that the first two give.
inline bool IsBodyStart(const uint8_t* p) {
  const uint32_t key0 = LoadLe32(p) ^ CVariantAEngine::kPlain0;
  const uint32_t key1 = LoadLe32(p + 4) ^ CVariantAEngine::kPlain1;
  return (LoadLe32(p + 8) ^ Wrap32Add(key1, Wrap32Sub(key1, key0))) == CVariantAEngine::kPlain2;
}

// Each block test set: OpenParts gives bit k set when the low bytes allow a body start in
// part k (a start always sets its part's bit); AnyInPart and AnyInBlock give whether a body
// starts in the part or block from the pointer on, by the dword test.
struct PortableTests {
  static uint32_t OpenParts(const uint8_t* block);
  static bool AnyInPart(const uint8_t* part);
  static bool AnyInBlock(const uint8_t* block);
};

#if defined(__SSE2__)
struct Sse2Tests {
  static uint32_t OpenParts(const uint8_t* block);
  static bool AnyInPart(const uint8_t* part);
  static bool AnyInBlock(const uint8_t* block);
};
#endif

// A position p from `from` on, at most `to`, before which no body starts from `from` on;
// fewer than kBlock positions from p on, or p's block, hold the first start. The buffer
// holds the 12 bytes of every position before `to`.
uint32_t SkipBlocksWithoutBodyStart(const uint8_t* area, uint32_t from, uint32_t to);

}  // namespace body_start
