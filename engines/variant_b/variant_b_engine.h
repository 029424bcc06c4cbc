// Detection, key search and repair of variant B ("Win32.Quelder.B@mm").
//
// An infected file has, in the 512 bytes at its entry point, an instruction that reads a
// 32-bit cell at an absolute address (mov eax/edx/ecx, [cell] or push dword [cell]); the cell
// points into the last section, where, within the first 1019 bytes of the file-aligned body
// area, a call E8 04 72 00 00 stands in front of a 29188-byte body. The body is encrypted
// with a rotating XOR keystream that 16 bytes of known plaintext and a checksum recover; it
// carries the host's original 512 entry bytes, encrypted with a key of their own.
#pragma once

#include <cstdint>
#include <memory>

#include "engines/common/pe_format.h"
#include "engines/common/scan_verdict.h"
#include "engines/variant_b/body_checksum.h"
#include "engines/variant_b/raw_section.h"
#include "engines/variant_b/variant_b_result.h"
#include "platform/engine_file.h"
#include "platform/win32_api.h"

class CVariantBEngine {
 public:
  static constexpr uint32_t kPathCapacity = 260;  // characters, without the terminator
  static constexpr uint32_t kEntryWindowSize = 512;
  static constexpr uint32_t kLastShortFormPos = 507;  // A1 and its address end at byte 511
  static constexpr uint32_t kLastLongFormPos = 506;   // 8B 15 / 8B 0D / FF 35 and an address
  static constexpr uint32_t kBodyLength = 29188;
  static constexpr uint32_t kBodyWords = kBodyLength / 4;
  static constexpr uint32_t kGreatestBodyArea = kBodyLength + 1024;
  static constexpr uint32_t kMarkerPositions = 1019;
  static constexpr uint32_t kMarkerCallLength = 5;
  static constexpr uint32_t kChecksumLength = 256;
  static constexpr uint32_t kBodyChecksum = 0x21771325;
  static constexpr uint32_t kMarkedKeyOffset = 6435;
  static constexpr uint32_t kSavedEntryOffset = 25718;
  static constexpr uint32_t kSavedLastWordOffset = kSavedEntryOffset + kEntryWindowSize - 4;
  static constexpr uint32_t kHeaderMarker = 0xC3D5;

  // Copies the path; a null path or one longer than kPathCapacity is kept as unusable, and
  // every open of it then fails (ERR_OPEN_FAILED) without touching the file system.
  explicit CVariantBEngine(const char* path);
  // Every open goes through `file`, which must outlive the engine; m_path holds its path. A
  // file whose path is longer than kPathCapacity is refused as such a path is.
  explicit CVariantBEngine(CEngineFile& file);
  ~CVariantBEngine() = default;  // the owned buffers go with their unique_ptrs
  CVariantBEngine(const CVariantBEngine&) = delete;
  CVariantBEngine& operator=(const CVariantBEngine&) = delete;

  // Opens the file read-only (sharing reads), validates the headers, reads the entry window
  // and looks for the body. VARIANT_B_FOUND, VARIANT_B_NOT_FOUND, ERR_OPEN_FAILED,
  // ERR_READ_FAILED or ERR_OUT_OF_MEMORY; the file is closed again before it returns.
  VariantBResult Detect();

  // Detect on a file the caller has opened for reading and keeps: it is read from its start
  // and left open. Repair still opens the file by the engine's path.
  VariantBResult DetectIn(HANDLE file);

  // Clears the read-only and hidden attributes of the engine's file.
  void ClearReadOnlyAndHidden();

  // Valid only after Detect found the body: opens the file for exclusive read/write,
  // writes the host's entry code back and zeroes the body area, each on the disk before the
  // next step. VARIANT_B_REPAIRED (all on the disk), ERR_OPEN_FAILED (nothing done; may be
  // called again), ERR_READ_FAILED or ERR_WRITE_FAILED (also for a flush that failed).
  VariantBResult Repair();

  // Everything Detect learns about the file, in the order the engine fills it; public so
  // that the tests can check each step's outcome.
  HANDLE m_file = INVALID_HANDLE_VALUE;
  char m_path[kPathCapacity + 1] = {};
  IMAGE_DOS_HEADER m_dosHeader = {};
  IMAGE_NT_HEADERS32 m_ntHeaders = {};
  IMAGE_FILE_HEADER* m_fileHeader = nullptr;
  IMAGE_OPTIONAL_HEADER32* m_optionalHeader = nullptr;
  std::unique_ptr<IMAGE_SECTION_HEADER[]> m_sectionTable;
  IMAGE_SECTION_HEADER* m_lastSection = nullptr;
  uint8_t m_entryWindow[kEntryWindowSize] = {};
  uint32_t m_entryOffset = 0;
  uint32_t m_bodyAreaOffset = 0;
  uint32_t m_markerPos = 0;
  std::unique_ptr<uint8_t[]> m_bodyArea;
  const uint8_t* m_body = nullptr;
  int32_t m_marked = 0;
  uint32_t m_key = 0;
  std::unique_ptr<uint8_t[]> m_decrypted;
  // The bytes of m_bodyArea that came from the file: the area as the last section's raw
  // extent gives it, capped at kGreatestBodyArea, and shortened where the file ends first.
  uint32_t m_bodyAreaLength = 0;

 private:
  // Body areas of this file already searched without finding the body: the area depends
  // only on its offset, so another candidate that leads there gets the same answer.
  bool BodyAreaTriedBefore(uint32_t offset) const;
  uint32_t m_triedAreas[kLastShortFormPos + 1] = {};
  uint32_t m_triedAreaCount = 0;

  VariantBResult DetectOpened();
  VariantBResult ScanEntryWindow();
  // One candidate instruction's cell, as a relative virtual address.
  VariantBResult TryCandidate(uint32_t cellRva);
  // Reads the body area at m_bodyAreaOffset and looks for the marker call and the key.
  VariantBResult LocateBody();
  // Recovers the keystream of the body at m_body into m_decrypted.
  VariantBResult FindKey();
  VariantBResult RepairOpened();
  void ZeroBodyArea(uint32_t fileLength);
  bool Open(DWORD access, DWORD shareMode);
  void Close();

  CPathEngineFile m_pathFile{m_path};
  CEngineFile* m_source = nullptr;  // how every open reaches the file; null: nothing opens
};

// Checks one file for variant B and repairs it in place when it is infected: the file at a
// path, or the file as `file` reaches it (every open of the check goes through it).
ScanVerdict CleanFileB(const char* path);
ScanVerdict CleanFileB(CEngineFile& file);

// The steps of CleanFileB on an engine already made for the file; a null engine (one that
// could not be made) gives VERDICT_UNREADABLE: the file was not checked.
ScanVerdict CleanFileBWith(CVariantBEngine* engine);
