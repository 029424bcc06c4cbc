// The headers and section table of a PE file, as far as the variant A engine needs them:
// where an RVA lies in the file, and in which section.
#pragma once

#include <cstdint>
#include <cstdio>

class CSectionMap {
 public:
  static constexpr uint32_t kMaxSections = 64;
  // The section index the map gives an RVA that lies in no section (the header area).
  static constexpr uint32_t kNoSection = 0xFFFFFFFF;

  // Reads the DOS header, the PE headers and every section header from the stream.
  bool ReadHeaders(FILE* stream);

  // The file offset of an RVA, 0 when it is not mappable. sectionIndex is written only when
  // a section holds the RVA; an RVA below the lowest section maps to itself.
  uint32_t RvaToFileOffset(uint32_t rva, uint32_t* sectionIndex) const;

  // Sections kept in the table: a file may declare more than the table holds, and those
  // beyond it are read (so a cut table is still rejected) but not kept.
  uint32_t StoredSectionCount() const {
    return m_sectionCount < kMaxSections ? m_sectionCount : kMaxSections;
  }

  uint32_t m_entryPointRva = 0;
  uint32_t m_imageBase = 0;
  uint32_t m_sectionCount = 0;
  uint32_t m_rawOffset[kMaxSections] = {};
  uint32_t m_virtualAddress[kMaxSections] = {};
  uint32_t m_rawSize[kMaxSections] = {};
  uint32_t m_lowestVirtualAddress = 0;
};
