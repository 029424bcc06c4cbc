// Whole sample files for the tests of a scan run: clean images, inert infections of either
// variant or both, and files that are not images at all, with the bytes a right repair leaves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testpe {

enum class SampleKind {
  kCleanImage,  // a valid image with no infection
  kNotAnImage,  // bytes that are no image at all
  kVariantA,
  kVariantB,
  kBothVariants,  // variant B planted first, variant A over it
};

struct SampleFile {
  std::vector<uint8_t> bytes;
  // What one check in place leaves: variant A's repair ends the check, so a file with both
  // keeps variant B.
  std::vector<uint8_t> afterOneCheck;
  // Repaired of every variant it carries.
  std::vector<uint8_t> repaired;
};

// The same kind always gives the same bytes.
SampleFile MakeSampleFile(SampleKind kind);

// Writes a sample; false when the file could not be written.
bool WriteSampleFile(const std::string& path, SampleKind kind, SampleFile* sample = nullptr);

const char* SampleKindName(SampleKind kind);

}  // namespace testpe
