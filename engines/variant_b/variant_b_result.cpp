/*
 * Turns a result code into text: the string literals it returns live as long as the program, so
 * callers never free them.
 */
#include "engines/variant_b/variant_b_result.h"

const char* VariantBResultName(VariantBResult result) {
  switch (result) {
    case VARIANT_B_NOT_FOUND:
      return "not found";
    case VARIANT_B_FOUND:
      return "found";
    case ERR_OPEN_FAILED:
      return "ERR_OPEN_FAILED";
    case ERR_READ_FAILED:
      return "ERR_READ_FAILED";
    case ERR_WRITE_FAILED:
      return "ERR_WRITE_FAILED";
    case ERR_OUT_OF_MEMORY:
      return "ERR_OUT_OF_MEMORY";
  }
  // Reached by values outside the enumeration, such as 0x80000004.
  return "unknown result";
}
