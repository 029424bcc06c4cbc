#include "tests/support/variant_b_sample.h"

#include <cstring>

#include "tests/support/byte_vector.h"

namespace testpe {
namespace {

constexpr uint8_t kKnownPlaintext[16] = {0xE8, 0x38, 0x55, 0x00, 0x00, 0xE8, 0xB3, 0x53,
                                         0x00, 0x00, 0x85, 0xC0, 0x74, 0x08, 0x90, 0x90};
constexpr uint8_t kMarkerCall[5] = {0xE8, 0x04, 0x72, 0x00, 0x00};

uint32_t Rotl(uint32_t x, uint32_t r) { return r == 0 ? x : (x << r) | (x >> (32 - r)); }

uint32_t ChecksumStep(uint32_t sum, uint8_t a) {
  return ((sum ^ a) & 1) != 0 ? a + 2 * sum : sum + a;
}

// Bytes 16..255 of the plaintext, chosen so that the checksum of the first 256 bytes is the
// target. The checksum step run backwards is the construction: while the sum's lowest bit
// differs from the byte's, a step doubles the sum and adds the byte, so 33 such steps in a
// row shift every earlier bit out (2^33 * sum = 0 modulo 2^32) and leave
// sum = a[0]*2^32 + a[1]*2^31 + ... + a[32]*2^0. The bytes' lowest bits must alternate for
// every step to double (odd, even, odd, ..., odd over 33 bytes), which fixes the sum's odd
// part P; their bit 1 then spells out bits 31..1 of target - P (even, since target and P are
// both odd). One byte in front makes the sum even, so the first of the 33 (odd) doubles.
void SolveChecksumTail(uint8_t* first256, uint32_t target) {
  constexpr size_t kShiftBytes = 33;
  constexpr size_t kShiftStart = 256 - kShiftBytes;
  uint32_t sum = 0;
  for (size_t i = 0; i < kShiftStart - 1; ++i) sum = ChecksumStep(sum, first256[i]);
  first256[kShiftStart - 1] = (sum & 1) != 0 ? 1 : 0;  // odd + odd, or even + 0: even
  uint32_t oddPart = 0;
  for (size_t i = 0; i < kShiftBytes; ++i) {
    const unsigned shift = static_cast<unsigned>(kShiftBytes - 1 - i);
    if (i % 2 == 0 && shift < 32) oddPart += 1u << shift;  // byte 0's 2^32 vanishes
  }
  const uint32_t rest = target - oddPart;
  for (size_t i = 0; i < kShiftBytes; ++i) {
    const uint32_t parity = (i % 2 == 0) ? 1 : 0;
    const unsigned weight = static_cast<unsigned>(kShiftBytes - i);  // of bit 1 of this byte
    const uint32_t half = weight <= 31 ? (rest >> weight) & 1 : 0;
    first256[kShiftStart + i] = static_cast<uint8_t>(parity | (half << 1));
  }
}

unsigned LastRawEnd(const PeImage& image, uint32_t* fileEnd, uint32_t* memEnd, uint32_t* firstRaw) {
  const uint32_t sectionAlign = image.Le32(image.OptionalOffset() + 32);
  *fileEnd = static_cast<uint32_t>(image.size());
  *memEnd = 0;
  *firstRaw = 0xFFFFFFFF;
  for (unsigned i = 0; i < image.SectionCount(); ++i) {
    SectionLayout s = image.Section(i);
    if (s.rawSize != 0 && s.rawOffset < *firstRaw) *firstRaw = s.rawOffset;
    if (s.rawOffset + s.rawSize > *fileEnd) *fileEnd = s.rawOffset + s.rawSize;
    const uint32_t vsize = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
    const uint32_t vend = s.virtualAddress + AlignUp(vsize, sectionAlign);
    if (vend > *memEnd) *memEnd = vend;
  }
  return image.SectionCount();
}

void PutInstruction(uint8_t* at, VariantBInstruction instruction, uint32_t address) {
  size_t n = 0;
  switch (instruction) {
    case VariantBInstruction::kMovEax:
      at[n++] = 0xA1;
      break;
    case VariantBInstruction::kMovEdx:
      at[n++] = 0x8B;
      at[n++] = 0x15;
      break;
    case VariantBInstruction::kMovEcx:
      at[n++] = 0x8B;
      at[n++] = 0x0D;
      break;
    case VariantBInstruction::kPushDword:
      at[n++] = 0xFF;
      at[n++] = 0x35;
      break;
  }
  for (uint32_t i = 0; i < 4; ++i) at[n + i] = static_cast<uint8_t>(address >> (8 * i));
}

}  // namespace

uint32_t VariantBChecksum(const uint8_t* data, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum = ChecksumStep(sum, data[i]);
  return sum;
}

std::vector<uint8_t> VariantBPlaintext(const std::vector<uint8_t>& savedEntry, bool marked,
                                       uint32_t entryKey, bool rightChecksum) {
  std::vector<uint8_t> body(kVariantBBodyLength);
  FillPseudoRandom(body.data(), body.size(), 0x2545F491);
  std::memcpy(body.data(), kKnownPlaintext, sizeof kKnownPlaintext);
  SolveChecksumTail(body.data(), kVariantBChecksum);
  if (!rightChecksum) body[255] ^= 0x02;  // still a doubling step: the sum moves by 2
  if (marked) PutLe32(body, kVariantBMarkedKeyOffset, entryKey);
  for (size_t n = 0; n < kVariantBEntryWindow / 4; ++n) {
    PutLe32(body, kVariantBSavedEntryOffset + 4 * n, GetLe32(savedEntry, 4 * n) ^ entryKey);
  }
  return body;
}

std::vector<uint8_t> VariantBEncrypt(std::vector<uint8_t> data, int form, uint32_t rotation,
                                     uint32_t firstKey, uint32_t constant) {
  uint32_t key = firstKey;
  for (size_t off = 0; off + 4 <= data.size(); off += 4) {
    PutLe32(data, off, GetLe32(data, off) ^ key);
    key = form == 1 ? Rotl(key, rotation) + constant : Rotl(key + constant, rotation);
  }
  return data;
}

bool PlantVariantB(PeImage& image, const VariantBInfection& inf, PlantedB* out) {
  const uint32_t entryOffset = image.RvaToOffset(image.EntryPointRva());
  if (entryOffset == 0 || entryOffset + kVariantBEntryWindow > image.size()) return false;
  uint32_t fileEnd = 0;
  uint32_t memEnd = 0;
  uint32_t firstRaw = 0;
  const unsigned index = LastRawEnd(image, &fileEnd, &memEnd, &firstRaw);
  if (image.SectionHeaderOffset(index) + 40 > firstRaw) return false;

  // The new last section and the body area inside it.
  const uint32_t align = image.FileAlignment();
  const uint32_t areaStart = AlignUp(fileEnd, align);
  const uint32_t sectionRaw = areaStart + inf.rawShift;
  const uint32_t bodyEnd = areaStart + inf.markerPos + 5 + kVariantBBodyLength;
  const uint32_t rawSize =
      inf.rawSize != 0 ? inf.rawSize : AlignUp(bodyEnd + inf.tailBytes - sectionRaw, align);
  const uint32_t sectionVa = AlignUp(memEnd, image.Le32(image.OptionalOffset() + 32));
  image.bytes().resize(fileEnd, 0);
  image.bytes().resize(sectionRaw, 0xCC);
  image.bytes().resize(sectionRaw + rawSize, 0x5A);
  image.SetLe16(image.NtOffset() + 6, static_cast<uint16_t>(index + 1));
  image.SetSection(
      index, SectionLayout{".qb", sectionVa, rawSize, sectionRaw, rawSize, inf.characteristics});
  image.SetLe32(image.OptionalOffset() + 56,
                sectionVa + AlignUp(rawSize, image.Le32(image.OptionalOffset() + 32)));

  // The cell points at the target.
  const uint32_t imageBase = image.ImageBase();
  const uint32_t cellOffset =
      inf.cellRva != 0 ? image.RvaToOffset(inf.cellRva) : sectionRaw + rawSize - 4;
  const uint32_t cellVa =
      imageBase + (inf.cellRva != 0 ? inf.cellRva : sectionVa + (cellOffset - sectionRaw));
  if (cellOffset == 0) return false;
  image.SetLe32(cellOffset, imageBase + sectionVa + inf.targetInSection);

  // The entry window: filler, the host's last word where the virus keeps it (files without
  // the header marker), and the instruction naming the cell.
  const auto entry = image.bytes().begin() + static_cast<std::ptrdiff_t>(entryOffset);
  const std::vector<uint8_t> host(entry, entry + kVariantBEntryWindow);
  uint8_t window[kVariantBEntryWindow];
  std::memset(window, 0x90, sizeof window);
  const bool marked = inf.marker != VariantBMarker::kNone;
  if (!marked) std::memcpy(window + 508, host.data() + 508, 4);
  PutInstruction(window + inf.instructionPos, inf.instruction, cellVa);
  image.Put(entryOffset, window, sizeof window);

  // What the repair must write back: the host's bytes; without the header marker the last
  // word is the one in the file, which is the host's unless the instruction covers it.
  std::vector<uint8_t> restored = host;
  if (!marked) std::memcpy(restored.data() + 508, window + 508, 4);

  const uint32_t nt = image.NtOffset();
  const uint32_t first = image.SectionHeaderOffset(0);
  switch (inf.marker) {
    case VariantBMarker::kNone:
      break;
    case VariantBMarker::kNumberOfSymbols:
      image.SetLe32(nt + 4 + 12, 0xC3D5);
      break;
    case VariantBMarker::kPointerToLinenumbers:
      image.SetLe32(first + 28, 0xC3D5);
      break;
    case VariantBMarker::kNumberOfLinenumbers:
      image.SetLe16(first + 34, 0xC3D5);
      break;
  }

  std::vector<uint8_t> plaintext =
      VariantBPlaintext(restored, marked, inf.entryKey, inf.rightChecksum);
  const std::vector<uint8_t> body =
      VariantBEncrypt(plaintext, inf.form, inf.rotation, inf.firstKey, inf.constant);
  // A section too short for the body gets what fits of it; the cell stays the last word.
  const uint32_t markerOffset = areaStart + inf.markerPos;
  std::vector<uint8_t> stored(kMarkerCall, kMarkerCall + sizeof kMarkerCall);
  stored.insert(stored.end(), body.begin(), body.end());
  const uint32_t bodyRoomEnd = inf.cellRva != 0 ? sectionRaw + rawSize : cellOffset;
  const size_t room = markerOffset < bodyRoomEnd ? bodyRoomEnd - markerOffset : 0;
  if (room != 0)
    image.Put(markerOffset, stored.data(), stored.size() < room ? stored.size() : room);

  out->entryOffset = entryOffset;
  out->lastSection = index;
  out->sectionRawOffset = sectionRaw;
  out->sectionRawSize = rawSize;
  out->bodyAreaOffset = areaStart;
  const uint32_t areaLength = sectionRaw + rawSize - areaStart;
  out->bodyAreaLength = areaLength < kVariantBGreatestArea ? areaLength : kVariantBGreatestArea;
  out->markerOffset = markerOffset;
  out->cellOffset = cellOffset;
  out->plaintext = std::move(plaintext);
  out->restored = std::move(restored);
  return true;
}

std::vector<uint8_t> ExpectedRepairB(const std::vector<uint8_t>& infected, const PlantedB& p) {
  std::vector<uint8_t> expected = infected;
  std::memcpy(expected.data() + p.entryOffset, p.restored.data(), p.restored.size());
  size_t start = p.bodyAreaOffset > p.sectionRawOffset ? p.bodyAreaOffset : p.sectionRawOffset;
  size_t end = static_cast<size_t>(p.bodyAreaOffset) + p.bodyAreaLength;
  if (end > expected.size()) end = expected.size();
  for (size_t i = start; i < end; ++i) expected[i] = 0;
  return expected;
}

}  // namespace testpe
