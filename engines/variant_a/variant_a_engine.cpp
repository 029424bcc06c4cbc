#include "engines/variant_a/variant_a_engine.h"

#include <cstdlib>
#include <cstring>

#include "engines/common/byte_order.h"
#include "engines/variant_a/body_start_blocks.h"
#include "platform/file_stream.h"
#include "platform/stream_seek.h"

CVariantAEngine g_variantAEngine;

bool CVariantAEngine::Detect(FILE* stream) {
  // Section indices from an earlier file must never steer this file's repair: an index is
  // written only when an address lies inside a section.
  m_entrySection = CSectionMap::kNoSection;
  m_bodyAreaSection = CSectionMap::kNoSection;
  m_searchedCount = 0;
  m_knownCleanCount = 0;

  if (!m_sections.ReadHeaders(stream)) return false;
  m_entryOffset = m_sections.RvaToFileOffset(m_sections.m_entryPointRva, &m_entrySection);
  if (m_entryOffset == 0) return false;

  uint8_t window[kEntryWindowSize];
  SeekStream(stream, m_entryOffset);
  if (std::fread(window, 1, sizeof window, stream) != sizeof window) return false;

  // Every cell first, then the areas: the cells usually share the stream's buffer, which
  // each 32 KB area read in between would empty, costing a seek and a refill per candidate.
  // The answer is the same: the first candidate in call-position order whose area holds a body.
  const uint32_t candidates = ReadBodyAreaCandidates(stream, window);
  for (uint32_t i = 0; i < candidates; ++i) {
    m_bodyAreaOffset = m_candidates[i].offset;
    m_bodyAreaSection = m_candidates[i].section;
    if (SearchBodyArea(stream)) return true;
  }
  return false;
}

uint32_t CVariantAEngine::ReadBodyAreaCandidates(FILE* stream, const uint8_t* window) {
  static_assert(kLastCallPosition + 6 <= kEntryWindowSize, "FF 15 and its address fit the window");
  uint32_t count = 0;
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
    BodyAreaCandidate& candidate = m_candidates[count];
    candidate.section = CSectionMap::kNoSection;
    candidate.offset = m_sections.RvaToFileOffset(bodyAreaRva, &candidate.section);
    if (candidate.offset != 0) ++count;
  }
  return count;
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

uint32_t CVariantAEngine::FirstBodyStart(uint32_t from, uint32_t to) const {
  // Whole blocks first, and the last few positions as the block that ends at `to`; the block
  // with a hit, or the few positions left, position by position.
  static_assert(kBodyStartPositions - 1 + 12 <= kBodyAreaBufferSize, "every test stays inside");
  uint32_t p = body_start::SkipBlocksWithoutBodyStart(m_bodyArea, from, to);
  for (; p < to; ++p) {
    if (body_start::IsBodyStart(m_bodyArea + p)) return p;
  }
  return to;
}

uint64_t CVariantAEngine::EndOfKnownClean(uint64_t offset, uint64_t* next) const {
  // The first stretch that ends after `offset`.
  uint32_t lo = 0, hi = m_knownCleanCount;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (m_knownClean[mid].end <= offset) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  *next = UINT64_MAX;
  if (lo == m_knownCleanCount) return offset;
  if (m_knownClean[lo].start <= offset) return m_knownClean[lo].end;
  *next = m_knownClean[lo].start;
  return offset;
}

void CVariantAEngine::AddKnownClean(uint64_t start, uint64_t end) {
  if (start >= end) return;
  // Merge every stretch that overlaps or touches [start, end) into it.
  uint32_t first = 0;
  while (first < m_knownCleanCount && m_knownClean[first].end < start) ++first;
  uint32_t last = first;
  while (last < m_knownCleanCount && m_knownClean[last].start <= end) {
    if (m_knownClean[last].start < start) start = m_knownClean[last].start;
    if (m_knownClean[last].end > end) end = m_knownClean[last].end;
    ++last;
  }
  const uint32_t capacity = sizeof m_knownClean / sizeof m_knownClean[0];
  if (first == last && m_knownCleanCount == capacity) return;  // full: only a lost shortcut
  const uint32_t removed = last - first;
  if (removed == 0) {
    for (uint32_t i = m_knownCleanCount; i > first; --i) m_knownClean[i] = m_knownClean[i - 1];
    ++m_knownCleanCount;
  } else {
    for (uint32_t i = last; i < m_knownCleanCount; ++i)
      m_knownClean[i - removed + 1] = m_knownClean[i];
    m_knownCleanCount -= removed - 1;
  }
  m_knownClean[first] = {start, end};
}

bool CVariantAEngine::SearchBodyArea(FILE* stream) {
  if (BodyAreaSearchedBefore(m_bodyAreaOffset)) return false;
  SeekStream(stream, m_bodyAreaOffset);
  const size_t got = std::fread(m_bodyArea, 1, sizeof m_bodyArea, stream);
  if (got < kLeastBodyAreaRead) return false;
  std::memset(m_bodyArea + got, 0, sizeof m_bodyArea - got);

  // Positions whose 12 bytes all came from the file; behind them the test reads the zeros
  // of the buffer, which belong to this area alone.
  const uint32_t fileBacked =
      got - 11 < kBodyStartPositions ? static_cast<uint32_t>(got - 11) : kBodyStartPositions;
  const uint64_t base = m_bodyAreaOffset;
  uint32_t i = 0;
  while (i < kBodyStartPositions) {
    uint32_t to = kBodyStartPositions;
    if (i < fileBacked) {
      uint64_t next = 0;
      const uint64_t cleanEnd = EndOfKnownClean(base + i, &next);
      if (cleanEnd > base + i) {
        i = cleanEnd - base < fileBacked ? static_cast<uint32_t>(cleanEnd - base) : fileBacked;
        continue;
      }
      to = next - base < fileBacked ? static_cast<uint32_t>(next - base) : fileBacked;
    }
    const uint32_t found = FirstBodyStart(i, to);
    if (found < to) {
      m_bodyOffset = Wrap32Add(m_bodyAreaOffset, found);
      m_firstKey = le32(m_bodyArea + found) ^ kPlain0;
      m_keyStep = Wrap32Sub(le32(m_bodyArea + found + 4) ^ kPlain1, m_firstKey);
      return true;
    }
    i = to;
  }
  AddKnownClean(base, base + fileBacked);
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
  static_assert(kDecryptedSize % 4 == 0, "the decryption reads whole dwords");
  static_assert(kSavedEntryOffset + kEntryWindowSize <= kDecryptedSize,
                "the restored entry code lies inside the decrypted bytes");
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
  // The entry code is on the disk before the first zero is written: a crash must never leave
  // the body zeroed under an entry point that still jumps into it. A write that did not get
  // there (a full disk, a failed flush) is no repair.
  if (std::fwrite(m_decrypted + kSavedEntryOffset, 1, restoreLength, stream) != restoreLength ||
      !FlushStreamToDisk(stream)) {
    return false;
  }

  const uint32_t bodySectionEnd =
      Wrap32Add(m_sections.m_rawOffset[m_bodyAreaSection], m_sections.m_rawSize[m_bodyAreaSection]);
  uint64_t fillLength = Wrap32Sub(bodySectionEnd, m_bodyAreaOffset);
  // A section may claim more raw data than the file has; the fill never grows the file.
  const uint64_t length = static_cast<uint64_t>(fileLength);  // not negative: checked above
  const uint64_t toEndOfFile = m_bodyAreaOffset < length ? length - m_bodyAreaOffset : 0;
  if (fillLength > toEndOfFile) fillLength = toEndOfFile;

  SeekStream(stream, m_bodyAreaOffset);
  void* zeros = std::calloc(fillLength != 0 ? static_cast<size_t>(fillLength) : 1, 1);
  if (zeros == nullptr) return false;
  std::fwrite(zeros, 1, static_cast<size_t>(fillLength), stream);  // count not examined
  std::free(zeros);
  // The file counts as repaired once the whole repair is on the disk.
  return FlushStreamToDisk(stream);
}
