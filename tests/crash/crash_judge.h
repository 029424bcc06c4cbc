// How a state of a repaired file is judged: whether the program still runs, as it was found
// or with its entry code restored, and what makes a state bad.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/crash/crash_samples.h"

namespace crash {

constexpr uint32_t kEntryWindow = 768;  // the longer of the two engines' entry code

enum class FileShape {
  // Entry code of one step of the repair (as found, or restored), and the body areas of
  // every later step whole: the program runs (infected, as long as a body is left).
  kRunnable,
  // Entry code that still jumps into a body area that is no longer whole: it crashes.
  kZeroedUnderJump,
  // Entry code that is none of the steps': a write of it reached the disk only in part.
  kTornEntry,
  // Bytes changed outside the entry code and the body areas, or the length.
  kDamaged,
};
const char* FileShapeName(FileShape shape);

// Tells the shape of a state of the chain's file.
class CShapes {
 public:
  explicit CShapes(const RepairChain& chain);
  FileShape Of(const std::vector<uint8_t>& bytes) const;

 private:
  const RepairChain& m_chain;
  std::vector<std::vector<uint8_t>> m_entryCode;  // of each step
  // For each byte outside the entry code: the first step that changes it, 0 for none.
  std::vector<uint8_t> m_changedBy;
};

// Whether the file's entry code is that of the file repaired of every variant.
bool HasRepairedEntryCode(const RepairChain& chain, const std::vector<uint8_t>& bytes);

// The bad states of one path, by what was wrong, with the first few of each kind.
class CBadStates {
 public:
  // `state` describes the state; it is asked only for the first few of a kind.
  void Add(const std::string& what, const std::function<std::string()>& state);
  size_t Count() const;
  size_t Count(const std::string& what) const;
  std::string Summary() const;

 private:
  struct Kind {
    size_t count = 0;
    std::vector<std::string> examples;
  };
  std::map<std::string, Kind> m_kinds;
};

// A 64-bit digest of bytes, to judge each distinct content once.
uint64_t Digest(const std::vector<uint8_t>& bytes);

}  // namespace crash
