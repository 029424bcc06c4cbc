// The first half of detection: the file, its PE headers, the section table, the header
// marker and the entry window.
#include <cstring>
#include <new>

#include "engines/common/byte_order.h"
#include "engines/variant_b/file_io.h"
#include "engines/variant_b/variant_b_engine.h"

using variant_b::ReadExactly;
using variant_b::SeekTo;

CVariantBEngine::CVariantBEngine(const char* path)
    : m_fileHeader(&m_ntHeaders.FileHeader), m_optionalHeader(&m_ntHeaders.OptionalHeader) {
  // A longer path would not fit the field; cutting it would name another file.
  if (path != nullptr && std::strlen(path) <= kPathCapacity) {
    std::memcpy(m_path, path, std::strlen(path) + 1);
    m_source = &m_pathFile;
  }
}

CVariantBEngine::CVariantBEngine(CEngineFile& file)
    : m_fileHeader(&m_ntHeaders.FileHeader), m_optionalHeader(&m_ntHeaders.OptionalHeader) {
  // As for a path: a file whose path does not fit is not opened at all.
  const size_t length = std::strlen(file.Path());
  if (length <= kPathCapacity) {
    std::memcpy(m_path, file.Path(), length + 1);
    m_source = &file;
  }
}

bool CVariantBEngine::Open(DWORD access, DWORD shareMode) {
  if (m_source == nullptr) return false;
  m_file = m_source->Open(access, shareMode);
  return m_file != INVALID_HANDLE_VALUE;
}

void CVariantBEngine::ClearReadOnlyAndHidden() {
  if (m_source != nullptr) m_source->ClearReadOnlyAndHidden();
}

void CVariantBEngine::Close() {
  CloseHandle(m_file);
  m_file = INVALID_HANDLE_VALUE;
}

VariantBResult CVariantBEngine::Detect() {
  if (!Open(GENERIC_READ, FILE_SHARE_READ)) return ERR_OPEN_FAILED;
  const VariantBResult result = DetectOpened();
  Close();
  return result;
}

// The handle stays the caller's: it is not closed here, only dropped from m_file, and its file
// position is left moved. The seek to 0 is needed because DetectOpened reads the DOS header from
// the current position.
VariantBResult CVariantBEngine::DetectIn(HANDLE file) {
  m_file = file;
  const VariantBResult result = SeekTo(m_file, 0) ? DetectOpened() : ERR_READ_FAILED;
  m_file = INVALID_HANDLE_VALUE;
  return result;
}

namespace {

// One match is enough. NumberOfLinenumbers has 16 bits, so it is compared with the low half of the
// marker only.
bool HasHeaderMarker(const IMAGE_FILE_HEADER& file, const IMAGE_SECTION_HEADER& first) {
  return file.NumberOfSymbols == CVariantBEngine::kHeaderMarker ||
         first.PointerToLinenumbers == CVariantBEngine::kHeaderMarker ||
         first.NumberOfLinenumbers == static_cast<WORD>(CVariantBEngine::kHeaderMarker);
}

}  // namespace

VariantBResult CVariantBEngine::DetectOpened() {
  if (!ReadExactly(m_file, &m_dosHeader, sizeof m_dosHeader)) return ERR_READ_FAILED;
  if (m_dosHeader.e_magic != IMAGE_DOS_SIGNATURE) return VARIANT_B_NOT_FOUND;
  // A negative e_lfanew surfaces here as a seek that does not land.
  if (!SeekTo(m_file, static_cast<uint32_t>(m_dosHeader.e_lfanew))) return ERR_READ_FAILED;
  if (!ReadExactly(m_file, &m_ntHeaders, sizeof m_ntHeaders)) return ERR_READ_FAILED;

  if (m_ntHeaders.Signature != IMAGE_NT_SIGNATURE) return VARIANT_B_NOT_FOUND;
  if (m_fileHeader->Machine != IMAGE_FILE_MACHINE_I386) return VARIANT_B_NOT_FOUND;
  if ((m_fileHeader->Characteristics & IMAGE_FILE_EXECUTABLE_IMAGE) == 0)
    return VARIANT_B_NOT_FOUND;
  if ((m_fileHeader->Characteristics & IMAGE_FILE_DLL) != 0) return VARIANT_B_NOT_FOUND;
  if (m_optionalHeader->Subsystem == IMAGE_SUBSYSTEM_NATIVE) return VARIANT_B_NOT_FOUND;
  // With a count of 0, the index count - 1 below would wrap to 0xFFFFFFFF.
  if (m_fileHeader->NumberOfSections == 0) return VARIANT_B_NOT_FOUND;
  // TryCandidate takes a remainder by this value, so 0 would divide by zero.
  if (m_optionalHeader->FileAlignment == 0) return VARIANT_B_NOT_FOUND;

  // The table is taken to follow the 248 bytes just read; SizeOfOptionalHeader is not used.
  const uint32_t count = m_fileHeader->NumberOfSections;
  m_sectionTable.reset(new (std::nothrow) IMAGE_SECTION_HEADER[count]);
  if (!m_sectionTable) return ERR_OUT_OF_MEMORY;
  // The count is a 16-bit field, so the product is at most 65535 * 40 = 2621400 bytes and cannot
  // overflow.
  if (!ReadExactly(m_file, m_sectionTable.get(), count * static_cast<uint32_t>(kSectionHeaderSize)))
    return ERR_READ_FAILED;
  // Points into m_sectionTable, so it is valid only until the table is next reset; LocateBody
  // reads it.
  m_lastSection = &m_sectionTable[count - 1];
  if ((m_lastSection->Characteristics & IMAGE_SCN_MEM_WRITE) == 0) return VARIANT_B_NOT_FOUND;

  // Only recorded: an unmarked file is still searched.
  m_marked = HasHeaderMarker(*m_fileHeader, m_sectionTable[0]) ? 1 : 0;

  uint32_t index = 0;
  uint32_t delta = 0;
  if (!FindRawSection(m_sectionTable.get(), count, m_optionalHeader->AddressOfEntryPoint, &index,
                      &delta, &m_entryOffset))
    return VARIANT_B_NOT_FOUND;
  if (!SeekTo(m_file, m_entryOffset)) return ERR_READ_FAILED;
  if (!ReadExactly(m_file, m_entryWindow, sizeof m_entryWindow)) return ERR_READ_FAILED;

  return ScanEntryWindow();
}
