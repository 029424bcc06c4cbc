// Recovery of the body's rotating XOR keystream from 16 bytes of known plaintext.
#include <cstring>

#include "engines/common/byte_order.h"
#include "engines/variant_b/variant_b_engine.h"

namespace {

// The first 16 bytes of every decrypted body.
constexpr uint8_t kKnownPlaintext[16] = {0xE8, 0x38, 0x55, 0x00, 0x00, 0xE8, 0xB3, 0x53,
                                         0x00, 0x00, 0x85, 0xC0, 0x74, 0x08, 0x90, 0x90};
constexpr uint32_t kRotations = 32;

uint32_t Rotl(uint32_t x, uint32_t r) { return r == 0 ? x : (x << r) | (x >> (32 - r)); }
uint32_t Rotr(uint32_t x, uint32_t r) { return r == 0 ? x : (x >> r) | (x << (32 - r)); }

// The two recurrences of the keystream: rotate then add, and add then rotate.
uint32_t NextKeyForm1(uint32_t key, uint32_t r, uint32_t b) { return Wrap32Add(Rotl(key, r), b); }
uint32_t NextKeyForm2(uint32_t key, uint32_t r, uint32_t c) { return Rotl(Wrap32Add(key, c), r); }

constexpr uint32_t kChecksumWords = CVariantBEngine::kChecksumLength / 4;
static_assert(CVariantBEngine::kChecksumLength % 4 == 0 &&
                  kChecksumWords <= CVariantBEngine::kBodyWords,
              "the checksum covers whole words at the start of the body");

// The first 256 decrypted bytes of the combinations already tried for this body, and so
// known to fail the checksum, which reads only them: a combination whose first 64 key words
// are those of one tried before fails too and is not paid for again. Combinations can
// coincide (key words of all zeros or all ones pass the prediction of every rotation with
// one and the same keystream); a hash of each keeps the comparison short.
class CTriedBeginnings {
 public:
  bool Contains(uint64_t hash, const uint8_t* beginning) const {
    for (uint32_t i = 0; i < m_count; ++i) {
      if (m_hash[i] == hash &&
          std::memcmp(m_beginning[i], beginning, CVariantBEngine::kChecksumLength) == 0) {
        return true;
      }
    }
    return false;
  }
  void Add(uint64_t hash, const uint8_t* beginning) {
    if (m_count == kCapacity) return;
    m_hash[m_count] = hash;
    std::memcpy(m_beginning[m_count], beginning, CVariantBEngine::kChecksumLength);
    ++m_count;
  }

 private:
  static constexpr uint32_t kCapacity = 2 * kRotations;  // every combination of both forms
  uint64_t m_hash[kCapacity];                            // only the first m_count are read
  uint8_t m_beginning[kCapacity][CVariantBEngine::kChecksumLength];
  uint32_t m_count = 0;
};

// Decrypts the body into `out` with the keystream and checks it. The checksum reads only the
// first 256 decrypted bytes, so a combination that fails it costs 64 words, not the whole
// body; `out` then holds only those, and nobody reads it.
template <typename Next>
bool DecryptAndCheck(const uint8_t* body, uint8_t* out, uint32_t firstKey, Next next,
                     CTriedBeginnings* tried) {
  uint32_t key = firstKey;
  uint32_t n = 0;
  uint64_t hash = 0;
  for (; n < kChecksumWords; ++n) {
    store_le32(out + 4 * n, le32(body + 4 * n) ^ key);
    hash = ((hash << 5) | (hash >> 59)) ^ key;
    key = next(key);
  }
  if (tried->Contains(hash, out)) return false;
  if (BodyChecksum(out, CVariantBEngine::kChecksumLength) != CVariantBEngine::kBodyChecksum) {
    tried->Add(hash, out);
    return false;
  }
  for (; n < CVariantBEngine::kBodyWords; ++n) {
    store_le32(out + 4 * n, le32(body + 4 * n) ^ key);
    key = next(key);
  }
  return true;
}

}  // namespace

VariantBResult CVariantBEngine::FindKey() {
  uint32_t k[4];
  CTriedBeginnings tried;
  for (uint32_t n = 0; n < 4; ++n) k[n] = le32(m_body + 4 * n) ^ le32(kKnownPlaintext + 4 * n);

  // The prediction of K[2] and K[3] rules out almost every combination before any decryption
  // is paid for.
  for (uint32_t r = 0; r < kRotations; ++r) {
    const uint32_t b = Wrap32Sub(k[1], Rotl(k[0], r));
    if (NextKeyForm1(k[1], r, b) != k[2] || NextKeyForm1(k[2], r, b) != k[3]) continue;
    if (DecryptAndCheck(
            m_body, m_decrypted.get(), k[0],
            [r, b](uint32_t key) { return NextKeyForm1(key, r, b); }, &tried))
      return VARIANT_B_FOUND;
  }
  for (uint32_t r = 0; r < kRotations; ++r) {
    const uint32_t c = Wrap32Sub(Rotr(k[1], r), k[0]);
    if (NextKeyForm2(k[1], r, c) != k[2] || NextKeyForm2(k[2], r, c) != k[3]) continue;
    if (DecryptAndCheck(
            m_body, m_decrypted.get(), k[0],
            [r, c](uint32_t key) { return NextKeyForm2(key, r, c); }, &tried))
      return VARIANT_B_FOUND;
  }
  return VARIANT_B_NOT_FOUND;
}
