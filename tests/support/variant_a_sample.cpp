/*
 * Plants an inert variant A infection into an image and computes what the file should look like
 * after repair. The body is built in plaintext around the saved entry bytes, encrypted, and
 * written to its area; then the cell and the call at the entry are set. PlantVariantA records the
 * offsets and saved bytes in a PlantedA, which ExpectedRepairA needs later to undo the change.
 */
#include "tests/support/variant_a_sample.h"

#include <cstring>

#include "tests/support/byte_vector.h"

namespace testpe {
namespace {

// RVAs below the lowest section belong to the headers, where RVA and file offset are equal.
// Otherwise 0 means that no section's raw data covers the RVA.
uint32_t MapRva(const PeImage& image, uint32_t rva) {
  uint32_t lowest = 0xFFFFFFFF;
  for (unsigned i = 0; i < image.SectionCount(); ++i) {
    uint32_t va = image.Section(i).virtualAddress;
    if (va < lowest) lowest = va;
  }
  if (rva < lowest) return rva;
  return image.RvaToOffset(rva);
}

}  // namespace

std::vector<uint8_t> VariantABodyPlaintext(const std::vector<uint8_t>& savedEntry) {
  std::vector<uint8_t> body(kVariantABodySize);
  // The filler goes in first, and the fixed words and saved entry bytes are laid over it.
  FillPseudoRandom(body.data(), body.size(), 0x2545F491);
  PutLe32(body, 0, 0x00E8310F);
  PutLe32(body, 4, 0xFC000000);
  PutLe32(body, 8, 0x81E88B58);
  std::memcpy(body.data() + kVariantASavedEntryOffset, savedEntry.data(),
              savedEntry.size() < kVariantAEntryWindow ? savedEntry.size() : kVariantAEntryWindow);
  return body;
}

// Running it again with the same key and step restores the data, since XOR undoes itself. With key
// 0x10 and step 1 the words 1, 2 become 0x11, 0x13. The last one to three bytes of an uneven
// length stay plain.
std::vector<uint8_t> VariantAEncrypt(std::vector<uint8_t> data, uint32_t key, uint32_t step) {
  for (size_t off = 0; off + 4 <= data.size(); off += 4) {
    PutLe32(data, off, GetLe32(data, off) ^ key);
    key += step;
  }
  return data;
}

bool PlantVariantA(PeImage& image, const VariantAInfection& inf, PlantedA* planted) {
  PlantedA p;
  p.entryOffset = MapRva(image, image.EntryPointRva());
  p.cellOffset = MapRva(image, inf.cellRva);
  p.bodyAreaOffset = MapRva(image, inf.bodyAreaRva);
  // Checked before any write, so a failed call changes neither the image nor *planted.
  if (p.entryOffset == 0 || p.cellOffset == 0 || p.bodyAreaOffset == 0) return false;
  p.bodyOffset = p.bodyAreaOffset + inf.bodyOffsetInArea;

  p.savedEntry = inf.savedEntry;
  // These bytes must be taken before the call is written over them. Positions past the end of the
  // file count as 0.
  if (p.savedEntry.empty()) {
    for (uint32_t i = 0; i < kVariantAEntryWindow; ++i) {
      size_t off = static_cast<size_t>(p.entryOffset) + i;
      p.savedEntry.push_back(off < image.size() ? image.bytes()[off] : 0);
    }
  }
  p.savedEntry.resize(kVariantAEntryWindow, 0);

  std::vector<uint8_t> body =
      VariantAEncrypt(VariantABodyPlaintext(p.savedEntry), inf.firstKey, inf.keyStep);
  // Only the first bodyBytes bytes are written, so a cut-off body is possible; the count must not
  // exceed kVariantABodySize.
  image.Put(p.bodyOffset, body.data(), inf.bodyBytes);
  // The cell holds the body area's absolute address, and the call goes through the cell: RVA
  // 0x2100 at base 0x400000 is stored as 0x402100.
  image.SetLe32(p.cellOffset, inf.bodyAreaRva + image.ImageBase());
  const uint8_t call[6] = {0xFF, 0x15, 0, 0, 0, 0};
  image.Put(p.entryOffset + inf.callPosition, call, 2);
  image.SetLe32(p.entryOffset + inf.callPosition + 2, inf.cellRva + image.ImageBase());
  *planted = p;
  return true;
}

// Works on a copy. Both ranges must lie inside the file, and restoreLength must not exceed the
// saved entry bytes.
std::vector<uint8_t> ExpectedRepairA(const std::vector<uint8_t>& infected, const PlantedA& planted,
                                     uint32_t restoreLength, uint32_t fillLength) {
  std::vector<uint8_t> expected = infected;
  std::memcpy(expected.data() + planted.entryOffset, planted.savedEntry.data(), restoreLength);
  std::memset(expected.data() + planted.bodyAreaOffset, 0, fillLength);
  return expected;
}

}  // namespace testpe
