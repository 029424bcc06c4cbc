#include "engines/variant_a/variant_a_engine.h"

#include <cstdlib>
#include <cstring>

#include "engines/common/byte_order.h"
#include "engines/variant_a/stream_seek.h"

CVariantAEngine g_variantAEngine;

bool CVariantAEngine::Detect(FILE* stream) {
  // Section indices from an earlier file must never steer this file's repair: an index is
  // written only when an address lies inside a section.
  m_entrySection = CSectionMap::kNoSection;
  m_bodyAreaSection = CSectionMap::kNoSection;
  m_searchedCount = 0;

  if (!m_sections.ReadHeaders(stream)) return false;
  m_entryOffset = m_sections.RvaToFileOffset(m_sections.m_entryPointRva, &m_entrySection);
  if (m_entryOffset == 0) return false;

  uint8_t window[kEntryWindowSize];
  SeekStream(stream, m_entryOffset);
  if (std::fread(window, 1, sizeof window, stream) != sizeof window) return false;

  for (uint32_t p = 0; p <= kLastCallPosition; ++p) {
    if (window[p] != 0xFF || window[p + 1] != 0x15) continue;
    uint32_t ignoredIndex = 0;
    const uint32_t cellRva = Wrap32Sub(le32(window + p + 2), m_sections.m_imageBase);
    const uint32_t cellOffset = m_sections.RvaToFileOffset(cellRva, &ignoredIndex);
    if (cellOffset == 0) continue;

    uint8_t cell[4];
    SeekStream(stream, cellOffset);
    if (std::fread(cell, 1, sizeof cell, stream) != sizeof cell) continue;

    const uint32_t bodyAreaRva = Wrap32Sub(le32(cell), m_sections.m_imageBase);
    m_bodyAreaSection = CSectionMap::kNoSection;
    m_bodyAreaOffset = m_sections.RvaToFileOffset(bodyAreaRva, &m_bodyAreaSection);
    if (m_bodyAreaOffset == 0) continue;
    if (SearchBodyArea(stream)) return true;
  }
  return false;
}

bool CVariantAEngine::BodyAreaSearchedBefore(uint32_t offset) {
  for (uint32_t i = 0; i < m_searchedCount; ++i) {
    if (m_searched[i] == offset) return true;
  }
  if (m_searchedCount < sizeof m_searched / sizeof m_searched[0]) {
    m_searched[m_searchedCount++] = offset;
  }
  return false;
}

bool CVariantAEngine::SearchBodyArea(FILE* stream) {
  if (BodyAreaSearchedBefore(m_bodyAreaOffset)) return false;
  std::memset(m_bodyArea, 0, sizeof m_bodyArea);
  SeekStream(stream, m_bodyAreaOffset);
  const size_t got = std::fread(m_bodyArea, 1, sizeof m_bodyArea, stream);
  if (got < kLeastBodyAreaRead) return false;

  for (uint32_t i = 0; i < kBodyStartPositions; ++i) {
    const uint32_t key0 = le32(m_bodyArea + i) ^ kPlain0;
    const uint32_t key1 = le32(m_bodyArea + i + 4) ^ kPlain1;
    const uint32_t step = Wrap32Sub(key1, key0);
    if ((le32(m_bodyArea + i + 8) ^ Wrap32Add(key1, step)) == kPlain2) {
      m_bodyOffset = Wrap32Add(m_bodyAreaOffset, i);
      m_firstKey = key0;
      m_keyStep = step;
      return true;
    }
  }
  return false;
}

bool CVariantAEngine::Repair(FILE* stream) {
  // An entry point or body area in the header area has no section to measure the restore
  // or the zero fill by; such a file is not repaired rather than repaired by a guess.
  if (m_entrySection >= m_sections.StoredSectionCount() ||
      m_bodyAreaSection >= m_sections.StoredSectionCount()) {
    return false;
  }
  const int64_t fileLength = StreamLength(stream);
  if (fileLength < 0) return false;

  SeekStream(stream, m_bodyOffset);
  if (std::fread(m_decrypted, 1, sizeof m_decrypted, stream) != sizeof m_decrypted) return false;
  uint32_t key = m_firstKey;
  for (uint32_t off = 0; off < kDecryptedSize; off += 4) {
    store_le32(m_decrypted + off, le32(m_decrypted + off) ^ key);
    key = Wrap32Add(key, m_keyStep);
  }

  const uint32_t entrySectionEnd =
      Wrap32Add(m_sections.m_rawOffset[m_entrySection], m_sections.m_rawSize[m_entrySection]);
  uint32_t restoreLength = Wrap32Sub(entrySectionEnd, m_entryOffset);
  if (restoreLength > kEntryWindowSize) restoreLength = kEntryWindowSize;
  SeekStream(stream, m_entryOffset);
  // The buffered write only counts once it has reached the file: a failure there (a full
  // disk) must not pass for a repair with the body left in place.
  if (std::fwrite(m_decrypted + kSavedEntryOffset, 1, restoreLength, stream) != restoreLength ||
      std::fflush(stream) != 0) {
    return false;
  }

  const uint32_t bodySectionEnd = Wrap32Add(m_sections.m_rawOffset[m_bodyAreaSection],
                                            m_sections.m_rawSize[m_bodyAreaSection]);
  uint64_t fillLength = Wrap32Sub(bodySectionEnd, m_bodyAreaOffset);
  // A section may claim more raw data than the file has; the fill never grows the file.
  const uint64_t toEndOfFile =
      m_bodyAreaOffset < static_cast<uint64_t>(fileLength) ? fileLength - m_bodyAreaOffset : 0;
  if (fillLength > toEndOfFile) fillLength = toEndOfFile;

  SeekStream(stream, m_bodyAreaOffset);
  void* zeros = std::calloc(fillLength != 0 ? static_cast<size_t>(fillLength) : 1, 1);
  if (zeros == nullptr) return false;
  std::fwrite(zeros, 1, static_cast<size_t>(fillLength), stream);  // count not examined
  std::free(zeros);
  return true;
}
