// The block tests in plain code, which compilers can vectorize where the target has vectors.
#include "engines/variant_a/body_start_blocks.h"

namespace body_start {
namespace {

// Whether a body starts anywhere in the 4 * kRunLength positions from `block` on. The
// positions of one residue modulo 4 read one run of consecutive dwords, so the block is tested
// as four such runs without an early exit, which the compiler turns into vector code.
template <uint32_t kRunLength>
bool AnyBodyStartIn(const uint8_t* block) {
  uint32_t hits = 0;
  for (uint32_t r = 0; r < 4; ++r) {
    const uint8_t* run = block + r;
    for (uint32_t i = 0; i < kRunLength; ++i) {
      hits |= static_cast<uint32_t>(IsBodyStart(run + 4 * i));
    }
  }
  return hits != 0;
}

// Whether the low bytes allow a body start anywhere in the kPart positions from `part` on.
// Carries only move upward, so the low byte of key1 + (key1 - key0) depends on the low bytes
// of key1 and key0 alone: a start needs lo(key1) + lo(key1) == lo(want) + lo(key0) modulo 256,
// where want is the third dword ^ kPlain2. On byte lanes this tests 16 positions per vector
// instruction, and all but about one position in 256 fail it. (clang vectorises this OR of
// bools; gcc does not, though it would a minimum over the differences, which clang runs slower.)
bool AnyLowByteMatchIn(const uint8_t* part) {
  constexpr uint8_t kLow0 = static_cast<uint8_t>(CVariantAEngine::kPlain0);
  constexpr uint8_t kLow1 = static_cast<uint8_t>(CVariantAEngine::kPlain1);
  constexpr uint8_t kLow2 = static_cast<uint8_t>(CVariantAEngine::kPlain2);
  bool any = false;
  for (uint32_t i = 0; i < kPart; ++i) {
    const uint8_t key0 = static_cast<uint8_t>(part[i] ^ kLow0);
    const uint8_t key1 = static_cast<uint8_t>(part[i + 4] ^ kLow1);
    const uint8_t want = static_cast<uint8_t>(part[i + 8] ^ kLow2);
    any |= static_cast<uint8_t>(key1 + key1) == static_cast<uint8_t>(want + key0);
  }
  return any;
}

}  // namespace

uint32_t PortableTests::OpenParts(const uint8_t* block) {
  uint32_t open = 0;
  for (uint32_t k = 0; k < kParts; ++k) {
    open |= static_cast<uint32_t>(AnyLowByteMatchIn(block + k * kPart)) << k;
  }
  return open;
}

bool PortableTests::AnyInPart(const uint8_t* part) { return AnyBodyStartIn<kPart / 4>(part); }

bool PortableTests::AnyInBlock(const uint8_t* block) { return AnyBodyStartIn<kBlock / 4>(block); }

}  // namespace body_start
