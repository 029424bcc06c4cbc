#include "engines/variant_a/section_map.h"

#include "engines/common/byte_order.h"
#include "engines/common/pe_format.h"
#include "platform/stream_seek.h"

namespace {

constexpr uint32_t kSectionBatch = 256;

bool ReadExactly(FILE* stream, uint8_t* buffer, size_t n) {
  return std::fread(buffer, 1, n, stream) == n;
}

}  // namespace

bool CSectionMap::ReadHeaders(FILE* stream) {
  uint8_t dos[kDosHeaderSize];
  SeekStream(stream, 0);
  if (!ReadExactly(stream, dos, sizeof dos)) return false;
  const uint16_t magic = le16(dos);
  if (magic != IMAGE_DOS_SIGNATURE && magic != kDosSignatureSwapped) return false;

  // The seek result is not checked: a negative e_lfanew fails the seek and the read below
  // starts where the stream was; one past the end of the file surfaces as a short read.
  const int32_t lfanew = static_cast<int32_t>(le32(dos + kDosLfanewOffset));
  SeekStream(stream, lfanew);
  uint8_t nt[kNtHeadersSize];
  if (!ReadExactly(stream, nt, sizeof nt)) return false;
  if (le32(nt) != IMAGE_NT_SIGNATURE) return false;

  m_lowestVirtualAddress = 0xFFFFFFFF;
  m_entryPointRva = le32(nt + kNtEntryPointOffset);
  m_imageBase = le32(nt + kNtImageBaseOffset);
  m_sectionCount = le16(nt + kNtSectionCountOffset);

  // The table is read a batch of headers at a time: with one read per header, the calls
  // would cost far more than the bytes in a table of 65535 headers.
  uint8_t batch[kSectionBatch * kSectionHeaderSize];
  for (uint32_t first = 0; first < m_sectionCount; first += kSectionBatch) {
    const uint32_t count =
        m_sectionCount - first < kSectionBatch ? m_sectionCount - first : kSectionBatch;
    if (!ReadExactly(stream, batch, count * kSectionHeaderSize)) return false;
    for (uint32_t k = 0; k < count; ++k) {
      const uint8_t* header = batch + k * kSectionHeaderSize;
      const uint32_t i = first + k;
      const uint32_t virtualAddress = le32(header + kSectionVirtualAddressOffset);
      if (i < kMaxSections) {
        m_virtualAddress[i] = virtualAddress;
        m_rawSize[i] = le32(header + kSectionRawSizeOffset);
        m_rawOffset[i] = le32(header + kSectionRawDataOffset);
      }
      if (virtualAddress < m_lowestVirtualAddress) m_lowestVirtualAddress = virtualAddress;
    }
  }
  return true;
}

uint32_t CSectionMap::RvaToFileOffset(uint32_t rva, uint32_t* sectionIndex) const {
  if (rva < m_lowestVirtualAddress) return rva;  // the header area maps one to one
  uint32_t result = 0;
  for (uint32_t i = 0; i < StoredSectionCount(); ++i) {
    // The end is a 32-bit sum on purpose: a section whose end wraps holds no RVA above it.
    if (m_virtualAddress[i] <= rva && rva < Wrap32Add(m_virtualAddress[i], m_rawSize[i])) {
      result = Wrap32Add(m_rawOffset[i], rva - m_virtualAddress[i]);
      *sectionIndex = i;  // no break: with overlapping sections the last one wins
    }
  }
  return result;
}
