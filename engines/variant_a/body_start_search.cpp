// The block search: the low-byte test first while it rules parts out, the dword test alone
// for blocks that follow one where it did not.
#include "engines/variant_a/body_start_blocks.h"

namespace body_start {
namespace {

#if defined(__SSE2__)
using Tests = Sse2Tests;
constexpr bool kLowBytesFirst = true;
#else
using Tests = PortableTests;
// The low-byte test pays only on byte lanes. gcc keeps its portable loop scalar, as does any
// compiler for a target without vector registers (the i686 Windows build); there a position
// would cost about as much as in the dword test, so blocks go straight to that.
#if defined(__clang__) && defined(__ARM_NEON)
constexpr bool kLowBytesFirst = true;
#else
constexpr bool kLowBytesFirst = false;
#endif
#endif

// Open parts get the dword test one by one while at most this many are open, else the whole
// block gets it: the low-byte test of a block costs about as much as the dword test of 3
// parts (the portable dword test of a part, about 1.4 times its share of the block's).
constexpr uint32_t kMostPartsAlone = 5;
// A block with more parts open than that paid for the low-byte test in vain. The blocks after
// it get the dword test alone, and one in kBlocksPerTrial tries the low bytes again: content
// that defeats them costs little more than the dword test, content they rule out little more
// than their own test, and no content more than both tests of every position.
constexpr uint32_t kBlocksPerTrial = 8;

class BlockSearch {
 public:
  // Whether a body starts in the kBlock positions from `block` on; the dword test alone
  // decides.
  bool HoldsBodyStart(const uint8_t* block) {
    if (!kLowBytesFirst) return Tests::AnyInBlock(block);
    if (m_blocksBeforeTrial > 0) {
      --m_blocksBeforeTrial;
      return Tests::AnyInBlock(block);
    }
    const uint32_t open = Tests::OpenParts(block);
    if (static_cast<uint32_t>(__builtin_popcount(open)) > kMostPartsAlone) {
      m_blocksBeforeTrial = kBlocksPerTrial - 1;
      return Tests::AnyInBlock(block);
    }
    for (uint32_t k = 0; k < kParts; ++k) {
      if ((open >> k & 1) != 0 && Tests::AnyInPart(block + k * kPart)) return true;
    }
    return false;
  }

 private:
  uint32_t m_blocksBeforeTrial = 0;
};

}  // namespace

uint32_t SkipBlocksWithoutBodyStart(const uint8_t* area, uint32_t from, uint32_t to) {
  BlockSearch search;
  uint32_t p = from;
  while (p < to && to - p >= kBlock && !search.HoldsBodyStart(area + p)) p += kBlock;
  // Fewer positions left than a block: the block that ends at `to` covers them, and the
  // positions before them that it also tests can at worst send the caller to test its few.
  if (p < to && to - p < kBlock && to >= kBlock && !Tests::AnyInBlock(area + to - kBlock)) {
    return to;
  }
  return p;
}

}  // namespace body_start
