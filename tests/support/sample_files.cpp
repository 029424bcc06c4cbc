/*
 * Each sample starts from the same two-section host image, into which the infections are planted;
 * the expected bytes are then computed from the planted records and not by running a repair. All
 * inputs are fixed, so the results are repeatable. WriteSampleFile puts the infected bytes on disk
 * and hands back the expected ones for comparison.
 */
#include "tests/support/sample_files.h"

#include "tests/support/pe_image.h"
#include "tests/support/test_files.h"
#include "tests/support/variant_a_sample.h"
#include "tests/support/variant_b_sample.h"

namespace testpe {
namespace {

constexpr uint32_t kTextOffset = 0x400;
constexpr uint32_t kTextRaw = 0x1000;
constexpr uint32_t kDataRva = 0x2000;
constexpr uint32_t kDataRaw = 0x9000;
// File offset just past the data section: 0x400 + 0x1000 + 0x9000 = 0xA400, which is also the
// length of the host image.
constexpr uint32_t kDataEnd = kTextOffset + kTextRaw + kDataRaw;

PeImage HostImage() {
  PeImage image = PeImage::Build(TwoSectionLayout(kTextRaw, kDataRaw));
  // The text section gets a repeating pattern of 0x90 to 0x96, so that entry bytes restored from
  // the wrong place are likely to show up in a comparison.
  for (uint32_t i = kTextOffset; i < kTextOffset + kTextRaw; ++i) {
    image.bytes()[i] = static_cast<uint8_t>(0x90 + i % 7);  // host code stand-in
  }
  return image;
}

// Variant A's call stands behind variant B's instruction, so that both fit one entry window.
VariantAInfection InfectionA() {
  // The body area at RVA 0x2100 lies at file offset 0x1500, and the body starts 0x11 bytes into
  // it, at 0x1511.
  VariantAInfection inf;
  inf.callPosition = 0x40;
  inf.cellRva = kDataRva;
  inf.bodyAreaRva = kDataRva + 0x100;
  inf.bodyOffsetInArea = 0x11;
  return inf;
}

// The fill reaches from the start of the body area to the end of the data section: 0xA400 - 0x1500
// = 0x8F00 bytes.
std::vector<uint8_t> RepairA(const std::vector<uint8_t>& bytes, const PlantedA& planted) {
  return ExpectedRepairA(bytes, planted, kVariantAEntryWindow, kDataEnd - planted.bodyAreaOffset);
}

}  // namespace

SampleFile MakeSampleFile(SampleKind kind) {
  SampleFile sample;
  PeImage image = HostImage();
  PlantedA plantedA;
  PlantedB plantedB;
  switch (kind) {
    case SampleKind::kCleanImage:
      sample.bytes = image.bytes();
      sample.afterOneCheck = sample.repaired = sample.bytes;
      break;
    case SampleKind::kNotAnImage:
      for (int i = 0; i < 3000; ++i) sample.bytes.push_back(static_cast<uint8_t>('a' + i % 26));
      sample.afterOneCheck = sample.repaired = sample.bytes;
      break;
    case SampleKind::kVariantA:
      PlantVariantA(image, InfectionA(), &plantedA);
      sample.bytes = image.bytes();
      sample.afterOneCheck = sample.repaired = RepairA(sample.bytes, plantedA);
      break;
    case SampleKind::kVariantB:
      PlantVariantB(image, VariantBInfection(), &plantedB);
      sample.bytes = image.bytes();
      sample.afterOneCheck = sample.repaired = ExpectedRepairB(sample.bytes, plantedB);
      break;
    case SampleKind::kBothVariants:
      // Variant A lies over variant B, so the order matters: A comes off first, and B's expected
      // repair is computed from the bytes that A's repair leaves.
      PlantVariantB(image, VariantBInfection(), &plantedB);
      PlantVariantA(image, InfectionA(), &plantedA);
      sample.bytes = image.bytes();
      sample.afterOneCheck = RepairA(sample.bytes, plantedA);
      sample.repaired = ExpectedRepairB(sample.afterOneCheck, plantedB);
      break;
  }
  return sample;
}

bool WriteSampleFile(const std::string& path, SampleKind kind, SampleFile* sample) {
  SampleFile made = MakeSampleFile(kind);
  const bool ok = testfs::WriteAll(path, made.bytes);
  // The sample is handed over even when writing failed; the result alone tells whether the file is
  // there.
  if (sample != nullptr) *sample = std::move(made);
  return ok;
}

const char* SampleKindName(SampleKind kind) {
  switch (kind) {
    case SampleKind::kCleanImage:
      return "clean image";
    case SampleKind::kNotAnImage:
      return "not an image";
    case SampleKind::kVariantA:
      return "variant A";
    case SampleKind::kVariantB:
      return "variant B";
    case SampleKind::kBothVariants:
      return "both variants";
  }
  // Reached only for a value that is none of the enumerators.
  return "?";
}

}  // namespace testpe
