#include "engines/variant_b/body_checksum.h"

#include "engines/common/byte_order.h"

uint32_t BodyChecksum(const uint8_t* data, uint32_t length) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t a = data[i];
    // a + 2 * sum when the lowest bits differ, sum + a when not; without a branch, which
    // the bytes of a hostile file would make mispredicted half of the time.
    const uint32_t differ = 0u - ((sum ^ a) & 1);
    sum = Wrap32Add(Wrap32Add(sum, a), sum & differ);
  }
  return sum;
}
