#include "engines/variant_b/body_checksum.h"

#include "engines/common/byte_order.h"

uint32_t BodyChecksum(const uint8_t* data, uint32_t length) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t a = data[i];
    sum = ((sum ^ a) & 1) != 0 ? Wrap32Add(a, Wrap32Add(sum, sum)) : Wrap32Add(sum, a);
  }
  return sum;
}
