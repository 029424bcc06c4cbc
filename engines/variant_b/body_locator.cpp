// The second half of detection: from the entry window's memory references to the body
// behind the marker call in the last section.
#include <new>

#include "engines/common/bounds.h"
#include "engines/common/byte_order.h"
#include "engines/variant_b/file_io.h"
#include "engines/variant_b/variant_b_engine.h"

using variant_b::ReadExactly;
using variant_b::ReadSome;
using variant_b::SeekTo;

namespace {

constexpr uint8_t kMarkerCall[CVariantBEngine::kMarkerCallLength] = {0xE8, 0x04, 0x72, 0x00, 0x00};

bool IsMarkerCall(const uint8_t* p) {
  for (uint32_t i = 0; i < CVariantBEngine::kMarkerCallLength; ++i) {
    if (p[i] != kMarkerCall[i]) return false;
  }
  return true;
}

}  // namespace

// Every byte position is tried, not instruction boundaries: the virus's own instruction
// may stand anywhere in the window, and patterns in other code or data simply lead nowhere.
VariantBResult CVariantBEngine::ScanEntryWindow() {
  static_assert(kLastShortFormPos + 5 <= kEntryWindowSize, "A1 and its address fit the window");
  static_assert(kLastLongFormPos + 6 <= kEntryWindowSize, "two bytes and an address fit it too");
  m_triedAreaCount = 0;
  for (uint32_t i = 0; i <= kLastShortFormPos; ++i) {
    const uint8_t op = m_entryWindow[i];
    const uint8_t modrm = m_entryWindow[i + 1];
    uint32_t address;
    if (op == 0xA1) {  // mov eax, [address]
      address = le32(m_entryWindow + i + 1);
    } else if (i <= kLastLongFormPos &&
               ((op == 0x8B && (modrm == 0x15 || modrm == 0x0D)) ||  // mov edx/ecx, [address]
                (op == 0xFF && modrm == 0x35))) {                    // push dword [address]
      address = le32(m_entryWindow + i + 2);
    } else {
      continue;
    }
    const VariantBResult result = TryCandidate(Wrap32Sub(address, m_optionalHeader->ImageBase));
    if (result != VARIANT_B_NOT_FOUND) return result;
  }
  return VARIANT_B_NOT_FOUND;
}

VariantBResult CVariantBEngine::TryCandidate(uint32_t cellRva) {
  const uint32_t count = m_fileHeader->NumberOfSections;
  uint32_t index = 0;
  uint32_t delta = 0;
  uint32_t cellOffset = 0;
  if (!FindRawSection(m_sectionTable.get(), count, cellRva, &index, &delta, &cellOffset))
    return VARIANT_B_NOT_FOUND;
  uint8_t cell[4];
  if (!SeekTo(m_file, cellOffset) || !ReadExactly(m_file, cell, sizeof cell))
    return VARIANT_B_NOT_FOUND;

  const uint32_t targetRva = Wrap32Sub(le32(cell), m_optionalHeader->ImageBase);
  uint32_t targetOffset = 0;
  if (!FindRawSection(m_sectionTable.get(), count, targetRva, &index, &delta, &targetOffset))
    return VARIANT_B_NOT_FOUND;
  if (index != count - 1u) return VARIANT_B_NOT_FOUND;

  // The file offset itself is rounded down, not its distance from the section's start.
  m_bodyAreaOffset = targetOffset - targetOffset % m_optionalHeader->FileAlignment;
  if (BodyAreaTriedBefore(m_bodyAreaOffset)) return VARIANT_B_NOT_FOUND;
  const VariantBResult result = LocateBody();
  if (result == VARIANT_B_NOT_FOUND &&
      m_triedAreaCount < sizeof m_triedAreas / sizeof m_triedAreas[0]) {
    m_triedAreas[m_triedAreaCount++] = m_bodyAreaOffset;
  }
  return result;
}

bool CVariantBEngine::BodyAreaTriedBefore(uint32_t offset) const {
  for (uint32_t i = 0; i < m_triedAreaCount; ++i) {
    if (m_triedAreas[i] == offset) return true;
  }
  return false;
}

VariantBResult CVariantBEngine::LocateBody() {
  const uint32_t sectionEnd =
      Wrap32Add(m_lastSection->PointerToRawData, m_lastSection->SizeOfRawData);
  uint32_t length = Wrap32Sub(sectionEnd, m_bodyAreaOffset);
  if (length < kBodyLength) return VARIANT_B_NOT_FOUND;
  if (length > kGreatestBodyArea) length = kGreatestBodyArea;

  // A buffer from an earlier candidate is released before its replacement is allocated.
  m_body = nullptr;
  m_bodyArea.reset();
  m_decrypted.reset();
  m_bodyArea.reset(new (std::nothrow) uint8_t[length]());
  m_decrypted.reset(new (std::nothrow) uint8_t[kBodyLength]);
  if (!m_bodyArea || !m_decrypted) return ERR_OUT_OF_MEMORY;

  // Only bytes that came from the file count: where the file ends before the section's raw
  // data does, the area is as short as what could be read, and the marker call and the
  // whole body must lie inside it. Restored entry code taken from bytes that are not in the
  // file would be made up.
  m_bodyAreaLength = 0;
  if (!SeekTo(m_file, m_bodyAreaOffset)) return VARIANT_B_NOT_FOUND;
  const int64_t got = ReadSome(m_file, m_bodyArea.get(), length);
  if (got <= 0) return VARIANT_B_NOT_FOUND;
  m_bodyAreaLength = static_cast<uint32_t>(got);

  // Too short for a marker call and a whole body behind it, wherever the call stands.
  if (m_bodyAreaLength < kMarkerCallLength + kBodyLength) return VARIANT_B_NOT_FOUND;

  // Only the first marker call is tried; the body behind a later one is never looked at.
  static_assert(kMarkerPositions - 1 + kMarkerCallLength <= kMarkerCallLength + kBodyLength,
                "every position tried holds a whole call inside an area that passed above");
  for (uint32_t k = 0; k < kMarkerPositions; ++k) {
    if (!IsMarkerCall(m_bodyArea.get() + k)) continue;
    m_markerPos = k;
    if (!InBounds(k + kMarkerCallLength, kBodyLength, m_bodyAreaLength)) return VARIANT_B_NOT_FOUND;
    m_body = m_bodyArea.get() + k + kMarkerCallLength;
    return FindKey();
  }
  return VARIANT_B_NOT_FOUND;
}
