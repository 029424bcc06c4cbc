// The block tests on SSE2 vectors, which every x86-64 has: 16 positions per instruction in
// the low-byte test, 4 in the dword test.
#include "engines/variant_a/body_start_blocks.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace body_start {
namespace {

inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline __m128i EachDword(uint32_t value) { return _mm_set1_epi32(static_cast<int>(value)); }

inline __m128i EachByte(uint32_t value) { return _mm_set1_epi8(static_cast<char>(value & 0xFF)); }

// Lanes all ones where a body starts at p, p + 4, p + 8, p + 12: with key0 and key1 as in
// IsBodyStart and want = third dword ^ kPlain2, a start is key1 + key1 == key0 + want, and
// key1 + key1 == (second dword + itself) ^ (kPlain1 + kPlain1), as doubling is a shift. Each
// dword is loaded once for each role it plays.
inline __m128i BodyStartsAt(const uint8_t* p) {
  const __m128i key0 = _mm_xor_si128(Load(p), EachDword(CVariantAEngine::kPlain0));
  const __m128i second = Load(p + 4);
  const __m128i twiceKey1 =
      _mm_xor_si128(_mm_add_epi32(second, second),
                    EachDword(Wrap32Add(CVariantAEngine::kPlain1, CVariantAEngine::kPlain1)));
  const __m128i want = _mm_xor_si128(Load(p + 8), EachDword(CVariantAEngine::kPlain2));
  return _mm_cmpeq_epi32(twiceKey1, _mm_add_epi32(key0, want));
}

// Whether a body starts in the kPositions positions from `from` on, 16 at a time (4 residues
// of 4 positions), without an early exit.
template <uint32_t kPositions>
bool AnyBodyStartIn(const uint8_t* from) {
  static_assert(kPositions % 16 == 0, "whole steps of 16 positions");
  __m128i hits = _mm_setzero_si128();
  for (uint32_t step = 0; step < kPositions; step += 16) {
    for (uint32_t r = 0; r < 4; ++r) hits = _mm_or_si128(hits, BodyStartsAt(from + step + r));
  }
  return _mm_movemask_epi8(hits) != 0;
}

// Lanes all ones where the low bytes allow a start at p .. p + 15 (see PortableTests).
inline __m128i LowBytesMatchAt(const uint8_t* p) {
  const __m128i key0 = _mm_xor_si128(Load(p), EachByte(CVariantAEngine::kPlain0));
  const __m128i key1 = _mm_xor_si128(Load(p + 4), EachByte(CVariantAEngine::kPlain1));
  const __m128i want = _mm_xor_si128(Load(p + 8), EachByte(CVariantAEngine::kPlain2));
  return _mm_cmpeq_epi8(_mm_add_epi8(key1, key1), _mm_add_epi8(key0, want));
}

}  // namespace

uint32_t Sse2Tests::OpenParts(const uint8_t* block) {
  static_assert(kPart == 32, "two vectors of low bytes a part");
  uint32_t open = 0;
  for (uint32_t k = 0; k < kParts; ++k) {
    const uint8_t* part = block + k * kPart;
    const __m128i matches = _mm_or_si128(LowBytesMatchAt(part), LowBytesMatchAt(part + 16));
    open |= static_cast<uint32_t>(_mm_movemask_epi8(matches) != 0) << k;
  }
  return open;
}

bool Sse2Tests::AnyInPart(const uint8_t* part) { return AnyBodyStartIn<kPart>(part); }

bool Sse2Tests::AnyInBlock(const uint8_t* block) { return AnyBodyStartIn<kBlock>(block); }

}  // namespace body_start

#endif
