// Detection, key recovery and repair of variant A ("Win32.Quelder.A@mm").
//
// An infected file has, within 768 bytes of its entry point, an indirect call FF 15 <cell>;
// the cell holds the address of the body area; somewhere in the first 32757 bytes of that
// area starts the body, encrypted dword by dword with the key K + n*S. The first three
// plaintext dwords are known, which gives K and S.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engines/common/scan_verdict.h"
#include "engines/variant_a/section_map.h"

class CEngineFile;

class CVariantAEngine {
 public:
  static constexpr uint32_t kEntryWindowSize = 768;
  static constexpr uint32_t kLastCallPosition = 762;  // FF 15 and a 4-byte address end at 767
  static constexpr uint32_t kBodyAreaBufferSize = 32768;
  static constexpr uint32_t kLeastBodyAreaRead = 8192;
  static constexpr uint32_t kBodyStartPositions = 32757;
  static constexpr uint32_t kPlain0 = 0x00E8310F;
  static constexpr uint32_t kPlain1 = 0xFC000000;
  static constexpr uint32_t kPlain2 = 0x81E88B58;
  static constexpr uint32_t kDecryptedSize = 24576;
  static constexpr uint32_t kSavedEntryOffset = 21640;

  // Finds a variant A body through the stream (opened "rb"); true when one was found, and
  // then every field below describes this file.
  bool Detect(FILE* stream);

  // Writes the saved entry code back and zeroes the body area through the stream (opened
  // "r+b"), each on the disk before the next step; valid right after a successful Detect of
  // the same file. True once both are on the disk.
  bool Repair(FILE* stream);

  uint32_t m_bodyOffset = 0;
  uint32_t m_firstKey = 0;
  uint32_t m_keyStep = 0;
  uint32_t m_bodyAreaOffset = 0;
  uint32_t m_bodyAreaSection = 0;
  uint32_t m_entryOffset = 0;
  uint32_t m_entrySection = 0;
  CSectionMap m_sections;

 private:
  // Reads the cell of every FF 15 in the entry window into m_candidates, in window order,
  // keeping those whose cell and body area map; gives how many it kept.
  uint32_t ReadBodyAreaCandidates(FILE* stream, const uint8_t* window);
  bool SearchBodyArea(FILE* stream);
  bool BodyAreaSearchedBefore(uint32_t offset);
  // The lowest body start in [from, to) of m_bodyArea whose three dwords decrypt to the known
  // plaintext, or `to` when none does.
  uint32_t FirstBodyStart(uint32_t from, uint32_t to) const;
  // Where the stretch of file offsets known to hold no body start that covers `offset` ends,
  // or `offset` itself when none covers it; *next: the start of the next such stretch.
  uint64_t EndOfKnownClean(uint64_t offset, uint64_t* next) const;
  void AddKnownClean(uint64_t start, uint64_t end);

  struct BodyAreaCandidate {
    uint32_t offset;
    uint32_t section;
  };
  BodyAreaCandidate m_candidates[kLastCallPosition + 1] = {};
  // Body areas of this file already searched without a match: the same area read again
  // gives the same bytes and so the same answer.
  uint32_t m_searched[kLastCallPosition + 1] = {};
  uint32_t m_searchedCount = 0;
  // File offsets at which no body starts, learned from this file's areas searched so far:
  // whether a body starts at an offset depends only on the file's 12 bytes there, so
  // overlapping areas need not be searched again. Sorted, disjoint, not touching.
  struct OffsetRange {
    uint64_t start;
    uint64_t end;
  };
  OffsetRange m_knownClean[kLastCallPosition + 1] = {};
  uint32_t m_knownCleanCount = 0;
  uint8_t m_bodyArea[kBodyAreaBufferSize] = {};
  uint8_t m_decrypted[kDecryptedSize] = {};
};

// The one variant A engine of the process; used on the scan thread only.
extern CVariantAEngine g_variantAEngine;

// Checks one file for variant A and repairs it in place when it is infected: the file at a
// path, or the file as `file` reaches it (every open of the check goes through it).
ScanVerdict CleanFileA(const char* path);
ScanVerdict CleanFileA(CEngineFile& file);

// The same on an engine of the caller's (one per thread where files are checked in parallel).
ScanVerdict CleanFileAWith(CVariantAEngine& engine, const char* path);
ScanVerdict CleanFileAWith(CVariantAEngine& engine, CEngineFile& file);

// Detection only, through a read-only stream; false when the file could not be opened,
// else *found tells whether a body was found.
bool DetectFileAWith(CVariantAEngine& engine, const char* path, bool* found);
bool DetectFileAWith(CVariantAEngine& engine, CEngineFile& file, bool* found);
