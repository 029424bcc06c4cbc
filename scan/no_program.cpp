#include "scan/no_program.h"

#include <cstdint>

#include "engines/common/byte_order.h"
#include "engines/common/pe_format.h"

bool StartsNoProgram(const uint8_t* start, size_t count) {
  // Both engines read the whole DOS header first and give up on a short one.
  if (count < kDosHeaderSize) return true;
  const uint16_t magic = le16(start);
  return magic != IMAGE_DOS_SIGNATURE && magic != kDosSignatureSwapped;
}
