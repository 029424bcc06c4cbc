// What the variant B engine's operations return: 0 or 1, or an error with the top bit set.
#pragma once

#include <cstdint>

enum VariantBResult : uint32_t {
  VARIANT_B_NOT_FOUND = 0,
  VARIANT_B_FOUND = 1,
  VARIANT_B_REPAIRED = 0,  // Repair's success: the host's entry code is back
  ERR_OPEN_FAILED = 0x80000000u,
  ERR_READ_FAILED = 0x80000001u,
  ERR_WRITE_FAILED = 0x80000002u,
  ERR_OUT_OF_MEMORY = 0x80000003u,
};

// The result's name, for test output. 0 reads "not found", whichever operation returned it.
const char* VariantBResultName(VariantBResult result);
