// Plants an inert variant B infection into a test image: a writable last section appended
// behind the others, holding the marker call E8 04 72 00 00 and a 29188-byte body of data
// encrypted with one of the two rotating keystreams; a cell pointing into that section; and
// a memory reference to the cell in the entry window. The body's plaintext starts with the
// 16 known bytes, its first 256 bytes give the checksum 0x21771325, and it carries the
// host's saved entry code and its key. Data only: nothing planted is code that could run.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/pe_image.h"

namespace testpe {

constexpr uint32_t kVariantBBodyLength = 29188;
constexpr uint32_t kVariantBEntryWindow = 512;
constexpr uint32_t kVariantBGreatestArea = 30212;
constexpr uint32_t kVariantBMarkedKeyOffset = 6435;
constexpr uint32_t kVariantBSavedEntryOffset = 25718;
constexpr uint32_t kVariantBChecksum = 0x21771325;

// The instructions that name the cell: A1, 8B 15, 8B 0D and FF 35, each with the address.
enum class VariantBInstruction { kMovEax, kMovEdx, kMovEcx, kPushDword };

// Which header field carries the marker 0xC3D5, if any.
enum class VariantBMarker { kNone, kNumberOfSymbols, kPointerToLinenumbers, kNumberOfLinenumbers };

struct VariantBInfection {
  VariantBInstruction instruction = VariantBInstruction::kMovEax;
  uint32_t instructionPos = 3;  // in the entry window
  uint32_t markerPos = 0x21;    // of the call, in the body area (which starts file-aligned)
  // The last section starts this many bytes after a FileAlignment boundary (unaligned when
  // not 0); the bytes in between are filler 0xCC outside the section.
  uint32_t rawShift = 0;
  uint32_t targetInSection = 0;  // what the cell points at, from the section's raw start
  uint32_t tailBytes = 64;       // section bytes behind the body
  uint32_t cellRva = 0;          // where the cell lies; 0: the section's last 4 bytes
  uint32_t rawSize = 0;          // 0: body and tail, rounded up to FileAlignment
  uint32_t characteristics = kScnData;
  int form = 1;  // 1: rotate then add; 2: add then rotate
  uint32_t rotation = 5;
  uint32_t firstKey = 0x1BADB002;
  uint32_t constant = 0x9E3779B9;  // b of form 1, c of form 2
  VariantBMarker marker = VariantBMarker::kNone;
  uint32_t entryKey = 0x5EED1234;  // encrypts the saved entry code
  bool rightChecksum = true;       // false: the first 256 bytes miss the checksum
};

struct PlantedB {
  uint32_t entryOffset = 0;
  unsigned lastSection = 0;
  uint32_t sectionRawOffset = 0;
  uint32_t sectionRawSize = 0;
  uint32_t bodyAreaOffset = 0;  // the target's offset rounded down to FileAlignment
  uint32_t bodyAreaLength = 0;  // to the section's end, at most 30212
  uint32_t markerOffset = 0;
  uint32_t cellOffset = 0;
  std::vector<uint8_t> plaintext;  // the decrypted body
  std::vector<uint8_t> restored;   // the 512 bytes a right repair writes at the entry point
};

// The checksum the engine tests decryptions with.
uint32_t VariantBChecksum(const uint8_t* data, size_t length);

// The body's plaintext: the known bytes, bytes 16..255 solved for the checksum (or missing
// it), filler, the key at 6435 when `marked`, and the saved entry code at 25718.
std::vector<uint8_t> VariantBPlaintext(const std::vector<uint8_t>& savedEntry, bool marked,
                                       uint32_t entryKey, bool rightChecksum);

// Encrypts word by word with the keystream K[0] = firstKey and
// form 1: K[n+1] = rotl(K[n], r) + constant; form 2: K[n+1] = rotl(K[n] + constant, r).
std::vector<uint8_t> VariantBEncrypt(std::vector<uint8_t> data, int form, uint32_t rotation,
                                     uint32_t firstKey, uint32_t constant);

// Plants the infection. False when the entry point has no 512 bytes of file behind it or the
// header area has no room for another section header.
bool PlantVariantB(PeImage& image, const VariantBInfection& infection, PlantedB* planted);

// What a right repair leaves: the restored entry code at the entry point and zeros over the
// body area, from the section's first byte on and no further than the file's end.
std::vector<uint8_t> ExpectedRepairB(const std::vector<uint8_t>& infected, const PlantedB& planted);

}  // namespace testpe
