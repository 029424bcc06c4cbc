/*
 * Builds repair chains by pairing infected bytes with the bytes expected after repair. The three
 * plain chains take both from the shared sample files. The other two plant an infection in a
 * HostImage of their own, which lets them choose where the entry code lies and which bytes it
 * changes.
 */
#include "tests/crash/crash_samples.h"

#include <cstring>

#include "tests/support/pe_image.h"
#include "tests/support/sample_files.h"
#include "tests/support/variant_a_sample.h"
#include "tests/support/variant_b_sample.h"

namespace crash {
namespace {

using testpe::SampleKind;

constexpr uint32_t kTextOffset = 0x400;

RepairChain FromSample(const char* name, SampleKind kind) {
  const testpe::SampleFile sample = testpe::MakeSampleFile(kind);
  RepairChain chain{name, kTextOffset, {sample.bytes}};
  // When one check already repairs the file, the chain has two steps; a middle one would only
  // repeat the last.
  if (sample.afterOneCheck != sample.repaired) chain.steps.push_back(sample.afterOneCheck);
  chain.steps.push_back(sample.repaired);
  return chain;
}

testpe::PeImage HostImage(uint32_t entryPointRva) {
  testpe::ImageLayout layout = testpe::TwoSectionLayout(0x1000, 0x9000);
  layout.entryPointRva = entryPointRva;
  testpe::PeImage image = testpe::PeImage::Build(layout);
  for (uint32_t i = kTextOffset; i < kTextOffset + 0x1000; ++i) {
    image.bytes()[i] = static_cast<uint8_t>(0x90 + i % 7);  // host code stand-in
  }
  return image;
}

}  // namespace

RepairChain VariantAChain() { return FromSample("variant A", SampleKind::kVariantA); }
RepairChain VariantBChain() { return FromSample("variant B", SampleKind::kVariantB); }
RepairChain BothVariantsChain() { return FromSample("both variants", SampleKind::kBothVariants); }

RepairChain VariantAWholeWindowChain() {
  testpe::PeImage image = HostImage(0x1000);
  const uint32_t entry = kTextOffset;
  // Copied before the fill below, because it becomes the infection's savedEntry; taken later, it
  // would hold the filler.
  std::vector<uint8_t> host(image.bytes().begin() + entry,
                            image.bytes().begin() + entry + testpe::kVariantAEntryWindow);
  // The virus's own code over the whole window (filler that no host byte equals).
  std::memset(image.bytes().data() + entry, 0xCC, testpe::kVariantAEntryWindow);
  testpe::VariantAInfection infection;
  infection.callPosition = 0x40;
  infection.cellRva = 0x2000;
  infection.bodyAreaRva = 0x2100;
  infection.bodyOffsetInArea = 0x11;
  infection.savedEntry = host;
  testpe::PlantedA planted;
  PlantVariantA(image, infection, &planted);
  // The end of the second section's data in the file, 0x400 + 0x1000 + 0x9000 = 0xA400; the repair
  // is expected to reach from the body area up to here.
  const uint32_t dataEnd = kTextOffset + 0x1000 + 0x9000;
  return {"variant A, whole window",
          entry,
          {image.bytes(), ExpectedRepairA(image.bytes(), planted, testpe::kVariantAEntryWindow,
                                          dataEnd - planted.bodyAreaOffset)}};
}

RepairChain VariantBAcrossSectorsChain() {
  // RVA 0x1000 lies at file offset 0x400, so this entry is at 0x500 and its 512 bytes run to
  // 0x700, across the sector boundary at 0x600.
  testpe::PeImage image = HostImage(0x1100);
  testpe::PlantedB planted;
  PlantVariantB(image, testpe::VariantBInfection(), &planted);
  return {"variant B, across sectors",
          planted.entryOffset,
          {image.bytes(), ExpectedRepairB(image.bytes(), planted)}};
}

}  // namespace crash
