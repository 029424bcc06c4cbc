// The key search: both keystream forms over the rotations, the prediction, the checksum and
// the order of the trials.
#include <cstring>

#include "tests/engines/variant_b/variant_b_fixture.h"

using namespace variant_b_test;
using testpe::VariantBInfection;

TEST(BodyChecksum, KnownValues) {
  EXPECT_EQ(BodyChecksum(nullptr, 0), 0u);
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(BodyChecksum(abc, 3), 0x2ABu);
  const uint8_t wraps[] = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF,
                           0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00,
                           0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF};
  EXPECT_EQ(BodyChecksum(wraps, sizeof wraps), testpe::VariantBChecksum(wraps, sizeof wraps))
      << "doubling past 2^32 wraps";
}

TEST(BodyChecksum, PlantedPlaintextIsSolvedForTheChecksum) {
  const std::vector<uint8_t> saved(512, 0x33);
  for (bool marked : {false, true}) {
    const std::vector<uint8_t> right = testpe::VariantBPlaintext(saved, marked, 7, true);
    const std::vector<uint8_t> wrong = testpe::VariantBPlaintext(saved, marked, 7, false);
    EXPECT_EQ(BodyChecksum(right.data(), 256), 0x21771325u);
    EXPECT_NE(BodyChecksum(wrong.data(), 256), 0x21771325u);
  }
}

TEST(VariantBKeySearch, BothFormsOverTheRotations) {
  // Columns: form, rotation, first key word, additive constant.
  struct Case {
    int form;
    uint32_t rotation, firstKey, constant;
  } cases[] = {
      {1, 0, 0x12345678, 0x9E3779B9},
      {1, 1, 0xDEADBEEF, 0x01010101},
      {1, 13, 0x0F0F0F0F, 0x7},
      {1, 31, 0x80000001, 0xFFFFFFFF},
      {2, 0, 0x12345678, 0x9E3779B9},
      {2, 1, 0xCAFEBABE, 0x3},
      {2, 17, 0x00000000, 0x13579BDF},
      {2, 31, 0xFFFFFFFF, 0x2468ACE0},
      // A constant key word: form 1, r = 0, b = 0 (and form 2's c = 0 gives the same).
      {1, 0, 0xA5A5A5A5, 0},
      {2, 0, 0x5A5A5A5A, 0},
      // A key that stays 0: the body's first bytes are the known plaintext in the clear.
      {1, 7, 0, 0},
  };
  for (const Case& c : cases) {
    VariantBInfection inf;
    inf.form = c.form;
    inf.rotation = c.rotation;
    inf.firstKey = c.firstKey;
    inf.constant = c.constant;
    const Sample s = MakeSample(inf);
    EngineOnFile f(s.image.bytes());
    ASSERT_EQ(f.Detect(), "found") << "form " << c.form << " r " << c.rotation;
    EXPECT_EQ(std::memcmp(f.engine->m_decrypted.get(), s.planted.plaintext.data(),
                          testpe::kVariantBBodyLength),
              0)
        << "form " << c.form << " r " << c.rotation;
    // Every trial decrypts a copy: the encrypted bytes read from the file stay as they were.
    EXPECT_EQ(
        std::memcmp(f.engine->m_bodyArea.get(), s.image.bytes().data() + s.planted.bodyAreaOffset,
                    f.engine->m_bodyAreaLength),
        0);
  }
}

// K[0..3] = 0, 0x55555555, 0xAAAAAAAA, 0xFFFFFFFF fit form 1 at every even rotation with
// b = 0x55555555 and form 2 at r = 0 and r = 2 with c = 0x55555555, but the streams part at
// K[4] or K[5]. Only the right one passes the checksum, so the search must go on past every
// earlier combination that passed the prediction, in its order.
TEST(VariantBKeySearch, SearchGoesOnPastPredictionsThatFailTheChecksum) {
  for (int form : {1, 2}) {
    VariantBInfection inf;
    inf.form = form;
    inf.rotation = 2;
    inf.firstKey = 0;
    inf.constant = 0x55555555;
    const Sample s = MakeSample(inf);
    EngineOnFile f(s.image.bytes());
    ASSERT_EQ(f.Detect(), "found") << "form " << form;
    EXPECT_EQ(std::memcmp(f.engine->m_decrypted.get(), s.planted.plaintext.data(),
                          testpe::kVariantBBodyLength),
              0)
        << "form " << form;
  }
}

TEST(VariantBKeySearch, RightChainWithWrongChecksumIsNotInfected) {
  VariantBInfection inf;
  inf.rightChecksum = false;
  const Sample s = MakeSample(inf);
  EXPECT_EQ(DetectBytes(s.image.bytes()), "not found");
  // Same for a key that passes the prediction for all 64 combinations.
  inf.firstKey = 0;
  inf.constant = 0;
  const Sample zero = MakeSample(inf);
  EXPECT_EQ(DetectBytes(zero.image.bytes()), "not found");
}

TEST(VariantBKeySearch, BodyThatFitsNoCombination) {
  Sample s = MakeSample();
  // Word 3 of the body no longer follows from words 0..2 by either form.
  const uint32_t word3 = s.planted.markerOffset + 5 + 12;
  s.image.SetLe32(word3, s.image.Le32(word3) ^ 0x00010000);
  EXPECT_EQ(DetectBytes(s.image.bytes()), "not found");
}
