// A folder of inert samples for a user to scan: one file of each kind, named after it.
#pragma once

#include <string>
#include <vector>

#include "tests/support/sample_files.h"

namespace asuser {

struct PlantedSample {
  std::string path;
  testpe::SampleKind kind;
  testpe::SampleFile sample;
};

// Writes clean.exe, not-an-image.txt, variant-a.exe, variant-b.exe and both-variants.exe
// into the folder (made when missing), replacing what was there under those names.
// False when a file could not be written.
bool MakeSampleFolder(const std::string& folder, std::vector<PlantedSample>* planted);

}  // namespace asuser
