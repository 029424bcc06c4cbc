/*
 * Judges one state of a repaired file against the steps of its RepairChain. CShapes works out once
 * each step's entry code and, for the bytes outside the entry window, which step first changes
 * them; Of then classifies a file's bytes by those tables. CBadStates gathers what a caller finds
 * wrong, grouped by description, and turns it into text.
 */
#include "tests/crash/crash_judge.h"

namespace crash {
namespace {

// The entry code: kEntryWindow bytes from the entry point, or to the end of the file.
std::vector<uint8_t> EntryCode(const RepairChain& chain, const std::vector<uint8_t>& bytes) {
  // An entry point beyond the end of the file gives an empty result instead of a read past the
  // end.
  const size_t from = chain.entryOffset < bytes.size() ? chain.entryOffset : bytes.size();
  const size_t to = from + kEntryWindow < bytes.size() ? from + kEntryWindow : bytes.size();
  return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                              bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

bool InEntryWindow(const RepairChain& chain, size_t offset) {
  return offset >= chain.entryOffset && offset < chain.entryOffset + size_t{kEntryWindow};
}

}  // namespace

const char* FileShapeName(FileShape shape) {
  switch (shape) {
    case FileShape::kRunnable:
      return "runnable";
    case FileShape::kZeroedUnderJump:
      return "body area changed under an entry that jumps into it";
    case FileShape::kTornEntry:
      return "entry code torn (a cut inside its write)";
    case FileShape::kDamaged:
      return "bytes changed outside the repair";
  }
  return "?";
}

// Only a reference to the chain is kept, so the chain must outlive this object. It needs at least
// one step, and no step may be shorter than the first, whose size bounds the loop below.
CShapes::CShapes(const RepairChain& chain) : m_chain(chain) {
  for (const std::vector<uint8_t>& step : chain.steps)
    m_entryCode.push_back(EntryCode(chain, step));
  const std::vector<uint8_t>& found = chain.steps.front();
  m_changedBy.assign(found.size(), 0);
  // Going from the last step back lets an earlier step overwrite a later one's number, so the
  // first step to change a byte is the one kept.
  for (size_t k = chain.steps.size(); k-- > 1;) {
    const uint8_t* before = chain.steps[k - 1].data();
    const uint8_t* after = chain.steps[k].data();
    for (size_t i = 0; i < found.size(); ++i) {
      if (before[i] != after[i] && !InEntryWindow(chain, i))
        m_changedBy[i] = static_cast<uint8_t>(k);
    }
  }
}

FileShape CShapes::Of(const std::vector<uint8_t>& bytes) const {
  const std::vector<uint8_t>& found = m_chain.steps.front();
  if (bytes.size() != found.size()) return FileShape::kDamaged;
  // The latest step whose entry code the file has.
  const std::vector<uint8_t> entry = EntryCode(m_chain, bytes);
  // Without a match this stays above any value in m_changedBy, so a torn entry never sets
  // underJump.
  size_t step = m_entryCode.size();
  for (size_t k = m_entryCode.size(); k-- > 0;) {
    if (m_entryCode[k] == entry) {
      step = k;
      break;
    }
  }
  bool underJump = false;
  const uint8_t* now = bytes.data();
  const uint8_t* was = found.data();
  const uint8_t* changedBy = m_changedBy.data();
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (now[i] == was[i] || InEntryWindow(m_chain, i)) continue;
    // A changed byte belongs to the body area of the step that changes it.
    if (changedBy[i] == 0) return FileShape::kDamaged;
    // With the entry code of step 1, a byte first changed by step 1 is expected, but one first
    // changed by step 2 lies in a body that this entry code still needs.
    if (changedBy[i] > step) underJump = true;
  }
  if (step == m_entryCode.size()) return FileShape::kTornEntry;
  return underJump ? FileShape::kZeroedUnderJump : FileShape::kRunnable;
}

bool HasRepairedEntryCode(const RepairChain& chain, const std::vector<uint8_t>& bytes) {
  return EntryCode(chain, bytes) == EntryCode(chain, chain.steps.back());
}

void CBadStates::Add(const std::string& what, const std::function<std::string()>& state) {
  Kind& kind = m_kinds[what];
  ++kind.count;
  // The count above goes on rising after the third example; only the descriptions stop.
  if (kind.examples.size() < 3) kind.examples.push_back(state());
}

size_t CBadStates::Count() const {
  size_t count = 0;
  for (const auto& kind : m_kinds) count += kind.second.count;
  return count;
}

size_t CBadStates::Count(const std::string& what) const {
  const auto it = m_kinds.find(what);
  return it == m_kinds.end() ? 0 : it->second.count;
}

std::string CBadStates::Summary() const {
  std::string text;
  for (const auto& kind : m_kinds) {
    text += "  " + std::to_string(kind.second.count) + " x " + kind.first + "\n";
    for (const std::string& example : kind.second.examples) text += "      e.g. " + example + "\n";
  }
  return text;
}

uint64_t Digest(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  const uint8_t* b = bytes.data();
  for (size_t i = 0; i < bytes.size(); ++i) {
    hash ^= b[i];
    hash *= 1099511628211ull;
  }
  return hash ^ bytes.size();
}

}  // namespace crash
