#include "engines/variant_b/raw_section.h"

#include "engines/common/byte_order.h"

bool FindRawSection(const IMAGE_SECTION_HEADER* table, uint32_t count, uint32_t rva,
                    uint32_t* index, uint32_t* delta, uint32_t* fileOffset) {
  for (uint32_t i = 0; i < count; ++i) {
    const IMAGE_SECTION_HEADER& s = table[i];
    // rva - VirtualAddress cannot wrap once rva >= VirtualAddress; a section without raw
    // data holds no address.
    if (rva >= s.VirtualAddress && rva - s.VirtualAddress < s.SizeOfRawData) {
      *index = i;
      *delta = rva - s.VirtualAddress;
      *fileOffset = Wrap32Add(s.PointerToRawData, *delta);
      return true;
    }
  }
  return false;
}
