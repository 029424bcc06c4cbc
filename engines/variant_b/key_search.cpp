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

template <typename Next>
bool DecryptAndCheck(const uint8_t* body, uint8_t* out, uint32_t firstKey, Next next) {
  std::memcpy(out, body, CVariantBEngine::kBodyLength);
  uint32_t key = firstKey;
  for (uint32_t n = 0; n < CVariantBEngine::kBodyWords; ++n) {
    store_le32(out + 4 * n, le32(out + 4 * n) ^ key);
    key = next(key);
  }
  return BodyChecksum(out, CVariantBEngine::kChecksumLength) == CVariantBEngine::kBodyChecksum;
}

}  // namespace

uint32_t CVariantBEngine::FindKey() {
  uint32_t k[4];
  for (uint32_t n = 0; n < 4; ++n) k[n] = le32(m_body + 4 * n) ^ le32(kKnownPlaintext + 4 * n);

  // The prediction of K[2] and K[3] rules out almost every combination before the copy and
  // the decryption of the whole body are paid for.
  for (uint32_t r = 0; r < kRotations; ++r) {
    const uint32_t b = Wrap32Sub(k[1], Rotl(k[0], r));
    if (NextKeyForm1(k[1], r, b) != k[2] || NextKeyForm1(k[2], r, b) != k[3]) continue;
    if (DecryptAndCheck(m_body, m_decrypted.get(), k[0],
                        [r, b](uint32_t key) { return NextKeyForm1(key, r, b); }))
      return VARIANT_B_FOUND;
  }
  for (uint32_t r = 0; r < kRotations; ++r) {
    const uint32_t c = Wrap32Sub(Rotr(k[1], r), k[0]);
    if (NextKeyForm2(k[1], r, c) != k[2] || NextKeyForm2(k[2], r, c) != k[3]) continue;
    if (DecryptAndCheck(m_body, m_decrypted.get(), k[0],
                        [r, c](uint32_t key) { return NextKeyForm2(key, r, c); }))
      return VARIANT_B_FOUND;
  }
  return VARIANT_B_NOT_FOUND;
}
