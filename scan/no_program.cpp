#include "scan/no_program.h"

#include <cstdint>
#include <cstring>

#include "engines/common/byte_order.h"
#include "engines/common/pe_format.h"
#include "engines/variant_b/variant_b_engine.h"
#include "platform/win32_api.h"

bool StartsNoProgram(const uint8_t* start, size_t count) {
  // Both engines read the whole DOS header first and give up on a short one.
  if (count < kDosHeaderSize) return true;
  const uint16_t magic = le16(start);
  return magic != IMAGE_DOS_SIGNATURE && magic != kDosSignatureSwapped;
}

bool IsSurelyNoProgram(const char* path) {
  // A path the variant B engine refuses is "unable to read file" to it, whatever the file.
  if (path == nullptr || std::strlen(path) > CVariantBEngine::kPathCapacity) return false;
  // The open of the variant B engine's detection. It shares less than the variant A engine's
  // stream, which shares writing too, so where this one opens both engines' opens would.
  HANDLE file =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  uint8_t dos[kDosHeaderSize];
  DWORD got = 0;
  const bool read = ReadFile(file, dos, sizeof dos, &got, nullptr) != FALSE;
  CloseHandle(file);
  return read && StartsNoProgram(dos, got);
}
