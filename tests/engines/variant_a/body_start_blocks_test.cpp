// The block tests of the body search, in portable code and on SSE2 vectors, against the test
// of one position at a time: a block with no start, and one with a start at each position,
// in bytes the low-byte test rules out and in bytes it never does.
#include "engines/variant_a/body_start_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engines/variant_a/low_bytes_matching.h"

using namespace body_start;

namespace {

// Room for a block and the 11 bytes its last position reads behind it.
constexpr uint32_t kBlockBytes = kBlock + 11;

// The three dwords of a body start at `p`, with some key and step.
void PlantStart(uint8_t* p) {
  const uint32_t key = 0x2468ACE1, step = 0x13579BDF;
  store_le32(p, CVariantAEngine::kPlain0 ^ key);
  store_le32(p + 4, CVariantAEngine::kPlain1 ^ Wrap32Add(key, step));
  store_le32(p + 8, CVariantAEngine::kPlain2 ^ Wrap32Add(key, Wrap32Add(step, step)));
}

bool AnyStartOneByOne(const uint8_t* from, uint32_t positions) {
  for (uint32_t i = 0; i < positions; ++i) {
    if (IsBodyStart(from + i)) return true;
  }
  return false;
}

// Checks one block test set on the block: its answers match the one-by-one test, and every
// part with a start is open.
template <typename Tests>
void ExpectAnswersOf(const uint8_t* block, const std::string& name) {
  EXPECT_EQ(Tests::AnyInBlock(block), AnyStartOneByOne(block, kBlock)) << name;
  const uint32_t open = Tests::OpenParts(block);
  for (uint32_t k = 0; k < kParts; ++k) {
    const bool start = AnyStartOneByOne(block + k * kPart, kPart);
    EXPECT_EQ(Tests::AnyInPart(block + k * kPart), start) << name << ", part " << k;
    if (start) {
      EXPECT_NE(open >> k & 1, 0u) << name << ", part " << k;
    }
  }
}

}  // namespace

TEST(VariantABodyStartBlocks, EveryTestSetAgreesWithTheOneByOneTest) {
  for (const bool lowBytesMatch : {false, true}) {
    // Position kBlock means no start planted.
    for (uint32_t start = 0; start <= kBlock; ++start) {
      std::vector<uint8_t> block(kBlockBytes, 0);
      if (lowBytesMatch) variant_a_test::FillLowBytesMatching(block.data(), block.size(), 3);
      if (start < kBlock) PlantStart(block.data() + start);
      const std::string name = std::string(lowBytesMatch ? "low bytes match" : "zeros") +
                               ", start " + std::to_string(start);
      ExpectAnswersOf<PortableTests>(block.data(), name + ", portable");
#if defined(__SSE2__)
      ExpectAnswersOf<Sse2Tests>(block.data(), name + ", SSE2");
      EXPECT_EQ(Sse2Tests::OpenParts(block.data()), PortableTests::OpenParts(block.data())) << name;
#endif
    }
  }
}
