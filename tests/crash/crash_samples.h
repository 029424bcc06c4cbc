// The infected files whose repairs the crash-state check replays, each with the bytes that
// every step of an uninterrupted repair leaves: the sample files of the scan tests, and two
// whose entry code fills sectors the repair writes in one go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crash {

struct RepairChain {
  std::string name;
  uint32_t entryOffset = 0;
  // The file as found, then as each engine's repair in the per-file order leaves it: the
  // last is the file repaired of every variant.
  std::vector<std::vector<uint8_t>> steps;
};

RepairChain VariantAChain();
RepairChain VariantBChain();
RepairChain BothVariantsChain();  // variant A's repair, then variant B's
// Variant A whose entry code differs from the host's in all 768 bytes, two sectors.
RepairChain VariantAWholeWindowChain();
// Variant B at an entry point 256 bytes into a sector: its 512 bytes span two sectors.
RepairChain VariantBAcrossSectorsChain();

}  // namespace crash
