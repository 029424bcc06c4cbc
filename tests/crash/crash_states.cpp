/*
 * Takes a log of file operations and builds the disk contents that a crash could leave at each
 * point in it. CStateBuilder splits the operations issued so far into durable ones, covered by a
 * later flush of the same object, and volatile ones, which may be lost or, for a write, cut at a
 * sector boundary. Each chosen set is replayed in log order on a fresh copy of the starting disk
 * and handed to the visitor. When there are too many combinations, a reduced set is tried. The
 * remaining functions replay a whole log, find a report in it and describe a state in words.
 */
#include "tests/crash/crash_states.h"

#include <algorithm>
#include <cstdio>

namespace crash {
namespace {

using Op = FileOperation;

bool IsFlush(Op::Kind kind) {
  return kind == Op::kFlush || kind == Op::kFlushFolder || kind == Op::kFlushRecord;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The object whose flush puts the operation on the disk; "" for a report, which is none.
std::string ObjectOf(const Op& op, NameRule rule) {
  // An operation and its flush are matched by equal text, so both must build it the same way; the
  // prefixes keep a file and a folder of the same path apart. Unless the rule is kWithFile, a new
  // file's name waits for a flush of its folder, so its bytes can be durable while its name is
  // not.
  switch (op.kind) {
    case Op::kWrite:
    case Op::kFlush:
      return "file " + op.path;
    case Op::kCreate:
    case Op::kRemove:
      return rule == NameRule::kWithFile ? "file " + op.path : "folder " + FolderOf(op.path);
    case Op::kMakeFolder:
      return "folder " + FolderOf(op.path);
    case Op::kFlushFolder:
      return "folder " + op.path;
    case Op::kRecord:
    case Op::kFlushRecord:
      return "records";
    case Op::kReport:
      return "";
  }
  return "";
}

// What a write may leave: whole, or cut at each sector boundary inside it, head or tail.
std::vector<Reached> WriteOutcomes(size_t index, const Op& op) {
  // The whole write must stay first: Reduced takes entry 0 as the whole operation and the entries
  // from 1 on as its cuts.
  std::vector<Reached> outcomes = {{index, Reached::kWhole, 0}};
  const uint64_t end = op.offset + op.bytes.size();
  // Cuts are offsets in the file, not in the write. With 512-byte sectors, a write of
  // [0x500,0x700) has one cut, at 0x600, and so three outcomes; a write inside one sector can only
  // arrive whole.
  for (uint64_t cut = (op.offset / kSectorSize + 1) * kSectorSize; cut < end; cut += kSectorSize) {
    outcomes.push_back({index, Reached::kHead, cut});
    outcomes.push_back({index, Reached::kTail, cut});
  }
  return outcomes;
}

void Write(std::vector<uint8_t>* file, uint64_t offset, const uint8_t* bytes, uint64_t length) {
  if (length == 0) return;
  // A tail that arrives without its head can start beyond the end of the file; the gap then reads
  // as zeros.
  if (file->size() < offset + length) file->resize(offset + length, 0);
  std::copy(bytes, bytes + length, file->begin() + static_cast<std::ptrdiff_t>(offset));
}

void Apply(const Op& op, const Reached& how, Disk* disk) {
  switch (op.kind) {
    case Op::kCreate:
      // Creating a file that is already there empties it.
      disk->files[op.path].clear();
      break;
    case Op::kWrite: {
      const auto file = disk->files.find(op.path);
      if (file == disk->files.end()) break;  // its name is not on the disk
      uint64_t from = op.offset;
      uint64_t to = op.offset + op.bytes.size();
      if (how.part == Reached::kHead) to = how.cut;
      if (how.part == Reached::kTail) from = how.cut;
      Write(&file->second, from, op.bytes.data() + (from - op.offset), to - from);
      break;
    }
    case Op::kRemove:
      disk->files.erase(op.path);
      break;
    case Op::kMakeFolder:
      disk->folders.insert(op.path);
      break;
    case Op::kRecord:
      disk->records.insert({op.path, op.other});
      break;
    default:
      break;
  }
}

// Files below a folder that the log makes and that is not on the disk cannot be reached.
void HideUnreachable(const std::set<std::string>& madeFolders, Disk* disk) {
  auto missing = [&](const std::string& path) {
    // Checks each folder above the path, since a lost folder hides whatever is nested below it.
    // Folders that the log does not make are taken to be there.
    for (std::string folder = FolderOf(path); !folder.empty(); folder = FolderOf(folder)) {
      if (madeFolders.count(folder) != 0 && disk->folders.count(folder) == 0) return true;
    }
    return false;
  };
  for (auto it = disk->files.begin(); it != disk->files.end();) {
    it = missing(it->first) ? disk->files.erase(it) : std::next(it);
  }
  for (auto it = disk->folders.begin(); it != disk->folders.end();) {
    it = missing(*it) ? disk->folders.erase(it) : std::next(it);
  }
}

// Holds references to the disk, the log and the visitor, which must outlive it. CrashAfter resets
// the state of one crash point, while m_count adds up over the calls.
class CStateBuilder {
 public:
  CStateBuilder(const Disk& before, const std::vector<Op>& log, NameRule rule,
                const std::function<void(const CrashState&)>& visit)
      : m_before(before), m_log(log), m_rule(rule), m_visit(visit) {
    for (const Op& op : log) {
      if (op.kind == Op::kMakeFolder) m_madeFolders.insert(op.path);
    }
  }

  void CrashAfter(size_t issued) {
    ++m_count.crashPoints;
    // The last completed flush of each object, among the operations issued.
    std::map<std::string, size_t> lastFlush;
    for (size_t i = 0; i < issued; ++i) {
      if (IsFlush(m_log[i].kind)) lastFlush[ObjectOf(m_log[i], m_rule)] = i + 1;
    }
    m_issued = issued;
    m_durable.assign(issued, false);
    m_choices.clear();
    size_t product = 1;
    for (size_t i = 0; i < issued; ++i) {
      const Op& op = m_log[i];
      if (IsFlush(op.kind) || op.kind == Op::kReport) continue;
      // For write #0, flush #1 and write #2 on one file, with all three issued, #0 is durable and
      // #2 volatile.
      const auto flushed = lastFlush.find(ObjectOf(op, m_rule));
      if (flushed != lastFlush.end() && i < flushed->second) {
        m_durable[i] = true;
        continue;
      }
      m_choices.push_back(op.kind == Op::kWrite ? WriteOutcomes(i, op)
                                                : std::vector<Reached>{{i, Reached::kWhole, 0}});
      const size_t options = m_choices.back().size() + 1;  // and: not at all
      // Multiplying stops once the limit is passed, which keeps the product from overflowing;
      // after that only the fact that it is too large matters.
      product = product > kMostStatesPerCrash ? product : product * options;
    }
    std::vector<Reached> reached;
    if (product <= kMostStatesPerCrash) {
      Every(0, &reached);
    } else {
      ++m_count.reducedCrashPoints;
      Reduced();
    }
  }

  StateCount count() const { return m_count; }

 private:
  // Every combination of the volatile operations from choice `next` on.
  void Every(size_t next, std::vector<Reached>* reached) {
    if (next == m_choices.size()) {
      Visit(*reached);
      return;
    }
    // The choice is left out first, then tried with each outcome. Outcomes are pushed in log
    // order, which Visit relies on.
    Every(next + 1, reached);
    for (const Reached& outcome : m_choices[next]) {
      reached->push_back(outcome);
      Every(next + 1, reached);
      reached->pop_back();
    }
  }

  // Every subset of whole operations, and each single cut of a write with every subset of the
  // other operations whole. (Beyond the first 20 volatile operations, the rest all reach.)
  void Reduced() {
    // Two writes with one cut point each have 4 x 4 = 16 combinations. This way gives 4 subsets of
    // whole writes and 4 cuts x 2 subsets, 12 in all, leaving out the 4 in which both are cut.
    const size_t n = m_choices.size();
    const size_t free = n < 20 ? n : 20;
    auto subset = [&](size_t mask, size_t cutChoice, size_t cut) {
      std::vector<Reached> reached;
      for (size_t i = 0, bit = 0; i < n; ++i) {
        if (i == cutChoice) {
          reached.push_back(m_choices[i][cut]);
          continue;
        }
        // The bits number the choices other than the cut one, so the cut one uses up no bit of the
        // mask.
        const bool in = bit >= free || ((mask >> bit) & 1) != 0;
        ++bit;
        if (in) reached.push_back(m_choices[i][0]);
      }
      Visit(reached);
    };
    for (size_t mask = 0; mask < (static_cast<size_t>(1) << free); ++mask) subset(mask, n, 0);
    // With no choice beyond the free ones, the cut one leaves n - 1 to vary; a further bit would
    // only visit each state twice.
    const size_t others = free == n && n > 0 ? n - 1 : free;
    for (size_t w = 0; w < n; ++w) {
      for (size_t cut = 1; cut < m_choices[w].size(); ++cut) {
        for (size_t mask = 0; mask < (static_cast<size_t>(1) << others); ++mask) {
          subset(mask, w, cut);
        }
      }
    }
  }

  void Visit(const std::vector<Reached>& reached) {
    CrashState state;
    state.issued = m_issued;
    state.reached = reached;
    state.disk = m_before;
    size_t next = 0;
    for (size_t i = 0; i < m_issued; ++i) {
      if (m_durable[i]) {
        Apply(m_log[i], {i, Reached::kWhole, 0}, &state.disk);
      } else if (next < reached.size() && reached[next].op == i) {
        Apply(m_log[i], reached[next], &state.disk);
        ++next;
      }
    }
    // Done after the replay, when it is settled which folders reached the disk.
    HideUnreachable(m_madeFolders, &state.disk);
    ++m_count.states;
    m_visit(state);
  }

  const Disk& m_before;
  const std::vector<Op>& m_log;
  const NameRule m_rule;
  const std::function<void(const CrashState&)>& m_visit;
  std::set<std::string> m_madeFolders;
  size_t m_issued = 0;
  std::vector<bool> m_durable;
  std::vector<std::vector<Reached>> m_choices;
  StateCount m_count;
};

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string Label(const std::string& path, const FolderLabels& folders) {
  for (const auto& folder : folders) {
    const std::string& prefix = folder.first;
    // The character after the prefix must end a path component, so a label for /a/b does not apply
    // to /a/bc. The first match wins, so a nested folder has to come before its parent.
    if (path.compare(0, prefix.size(), prefix) == 0 &&
        (path.size() == prefix.size() || path[prefix.size()] == '/')) {
      return folder.second + path.substr(prefix.size());
    }
  }
  return NameOf(path);
}

std::string DescribeOp(const std::vector<Op>& log, size_t index, const FolderLabels& folders) {
  const Op& op = log[index];
  std::string text = "#" + std::to_string(index) + " " + FileOperationName(op.kind);
  if (!op.path.empty()) text += " " + Label(op.path, folders);
  if (op.kind == Op::kWrite) {
    text += " [" + Hex(op.offset) + "," + Hex(op.offset + op.bytes.size()) + ")";
  }
  if (op.kind == Op::kRecord) text += " by " + Label(op.other, folders);
  if (op.kind == Op::kReport) text += " \"" + op.other + "\"";
  return text;
}

}  // namespace

StateCount ForEachCrashState(const Disk& before, const std::vector<FileOperation>& log,
                             NameRule rule, const std::function<void(const CrashState&)>& visit) {
  CStateBuilder builder(before, log, rule, visit);
  // The bound is inclusive: a log of n operations has n + 1 crash points, from before the first to
  // after the last.
  for (size_t issued = 0; issued <= log.size(); ++issued) builder.CrashAfter(issued);
  return builder.count();
}

Disk Replay(const Disk& before, const std::vector<FileOperation>& log) {
  Disk disk = before;
  for (size_t i = 0; i < log.size(); ++i) Apply(log[i], {i, Reached::kWhole, 0}, &disk);
  return disk;
}

size_t ReportIndex(const std::vector<FileOperation>& log, const std::string& path,
                   const std::string& text) {
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].kind == Op::kReport && log[i].path == path && log[i].other == text) return i;
  }
  // The log's size means not found. A state's report has been issued when its `issued` is greater
  // than this index, which then holds for no state.
  return log.size();
}

std::string Describe(const std::vector<FileOperation>& log, const CrashState& state,
                     const FolderLabels& folders) {
  std::string text =
      state.issued == 0 ? "before #0" : "after " + DescribeOp(log, state.issued - 1, folders);
  text += "; reached:";
  if (state.reached.empty()) text += " nothing unflushed";
  for (const Reached& r : state.reached) {
    text += " " + DescribeOp(log, r.op, folders);
    if (r.part == Reached::kHead) text += " up to " + Hex(r.cut);
    if (r.part == Reached::kTail) text += " from " + Hex(r.cut);
    text += ",";
  }
  if (text.back() == ',') text.pop_back();
  return text;
}

}  // namespace crash
