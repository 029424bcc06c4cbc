// Writing the host's entry code back and zeroing the body area.
#include <cstring>

#include "engines/common/bounds.h"
#include "engines/common/byte_order.h"
#include "engines/variant_b/file_io.h"
#include "engines/variant_b/variant_b_engine.h"

using variant_b::FileLength;
using variant_b::SeekTo;
using variant_b::WriteExactly;

VariantBResult CVariantBEngine::Repair() {
  if (!Open(GENERIC_READ | GENERIC_WRITE, 0)) return ERR_OPEN_FAILED;
  const VariantBResult result = RepairOpened();
  Close();
  return result;
}

VariantBResult CVariantBEngine::RepairOpened() {
  // The file may have changed since Detect closed it; the 512 bytes must still be there,
  // or writing them would grow the file.
  const int64_t fileLength = FileLength(m_file);
  if (fileLength < 0 ||
      !InBounds(m_entryOffset, kEntryWindowSize, static_cast<uint64_t>(fileLength)))
    return ERR_READ_FAILED;

  // Without the header marker, the saved code's last word is stored unchanged at the entry
  // point as well, so it yields the key.
  m_key = m_marked == 1 ? le32(m_decrypted.get() + kMarkedKeyOffset)
                        : le32(m_decrypted.get() + kSavedLastWordOffset) ^
                              le32(m_entryWindow + kEntryWindowSize - 4);
  static_assert(kEntryWindowSize % 4 == 0 && kSavedEntryOffset + kEntryWindowSize <= kBodyLength &&
                    kMarkedKeyOffset + 4 <= kBodyLength,
                "the saved entry code and the key lie inside the decrypted body");
  for (uint32_t n = 0; n < kEntryWindowSize / 4; ++n) {
    store_le32(m_entryWindow + 4 * n, le32(m_decrypted.get() + kSavedEntryOffset + 4 * n) ^ m_key);
  }

  if (!SeekTo(m_file, m_entryOffset)) return ERR_READ_FAILED;
  // The entry code is on the disk before the first zero is written, and the zeros before the
  // file counts as repaired: a crash must never leave the body zeroed under an entry point
  // that still jumps into it. A flush that fails leaves the repair unknown: no repair.
  if (!WriteExactly(m_file, m_entryWindow, kEntryWindowSize) || !FlushFileBuffers(m_file)) {
    return ERR_WRITE_FAILED;
  }
  ZeroBodyArea(static_cast<uint32_t>(fileLength));
  if (!FlushFileBuffers(m_file)) return ERR_WRITE_FAILED;
  return VARIANT_B_REPAIRED;
}

// The area begins at the body's file offset rounded down to FileAlignment; where the last
// section's raw data does not start on that boundary, the bytes in front of it belong to
// whatever precedes the section and stay. The fill also stops at the end of the file, which
// it never grows. Its outcome is not reported: the host runs again once its entry code is
// back.
void CVariantBEngine::ZeroBodyArea(uint32_t fileLength) {
  uint64_t start = m_bodyAreaOffset;
  if (start < m_lastSection->PointerToRawData) start = m_lastSection->PointerToRawData;
  uint64_t end = static_cast<uint64_t>(m_bodyAreaOffset) + m_bodyAreaLength;
  if (end > fileLength) end = fileLength;
  if (start >= end) return;

  const uint32_t length = static_cast<uint32_t>(end - start);  // at most m_bodyAreaLength
  std::memset(m_bodyArea.get(), 0, length);
  if (SeekTo(m_file, static_cast<uint32_t>(start))) WriteExactly(m_file, m_bodyArea.get(), length);
}
