// Every state a crash could leave behind each repair path, judged. A real repair runs with
// its file operations logged (the native file layer, the scanner's backup calls, a model of
// each family's recorder); every state of the disk the model of crash_states.h allows is
// rebuilt from the log and judged:
//  - the file runs: as it was found, or with its entry code whole and restored, never with a
//    body area changed under an entry point that still jumps into it;
//  - a second scan of it ends as an uninterrupted repair does, or finds it clean and runnable;
//  - once the user is told a file is cleaned (or will be at startup), that is on the disk;
//  - a recorded replacement names a copy that is whole and repaired;
//  - with --backup, the original bytes are whole in the file or in the backup.
// A torn entry code, where a write of it reached the disk only in part, is counted apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/native/file_operation_log.h"
#include "scan/platform_family.h"
#include "scan/result_rows.h"
#include "tests/crash/crash_judge.h"
#include "tests/crash/crash_samples.h"
#include "tests/crash/crash_states.h"
#include "tests/crash/logged_calls.h"
#include "tests/crash/repair_runs.h"
#include "tests/support/file_holder.h"
#include "tests/support/test_files.h"

namespace {

using crash::Bytes;
using crash::CBadStates;
using crash::CFolder;
using crash::CrashState;
using crash::Disk;
using crash::FileShape;
using crash::NameRule;
using crash::RepairChain;
using crash::StateCount;

std::vector<RepairChain> InPlaceChains() {
  return {crash::VariantAChain(), crash::VariantBChain(), crash::BothVariantsChain(),
          crash::VariantAWholeWindowChain(), crash::VariantBAcrossSectorsChain()};
}

// What one path's states came to.
struct Verdict {
  StateCount count;
  CBadStates bad;
  size_t torn = 0;           // entry code torn by a cut inside its write
  size_t tornRecovered = 0;  // of those, states a second scan repairs as an uninterrupted one
};

void Print(const std::string& path, const Verdict& v) {
  std::printf("[crash states] %-44s %7zu states at %3zu crash points: %zu bad", path.c_str(),
              v.count.states, v.count.crashPoints, v.bad.Count());
  if (v.torn != 0)
    std::printf(", %zu torn entry (%zu repaired by a second scan)", v.torn, v.tornRecovered);
  std::printf("\n");
}

void Expect(const std::string& path, const Verdict& v) {
  Print(path, v);
  EXPECT_EQ(v.bad.Count(), 0u) << path << ": bad states\n" << v.bad.Summary();
  // Every state was built: no crash point had too many to build them all.
  EXPECT_EQ(v.count.reducedCrashPoints, 0u) << path;
}

// Whether a state has a write that reached the disk cut, inside the entry code.
bool EntryWriteCut(const std::vector<FileOperation>& log, const CrashState& state,
                   const std::string& path, uint32_t entryOffset) {
  for (const crash::Reached& r : state.reached) {
    const FileOperation& op = log[r.op];
    if (r.part == crash::Reached::kWhole || op.kind != FileOperation::kWrite || op.path != path)
      continue;
    if (op.offset < entryOffset + uint64_t{crash::kEntryWindow} &&
        op.offset + op.bytes.size() > entryOffset)
      return true;
  }
  return false;
}

// Whether an operation in [from, to) of the log writes `path`.
bool WrittenBetween(const std::vector<FileOperation>& log, const std::string& path, size_t from,
                    size_t to) {
  for (size_t op = from; op < to; ++op) {
    if (log[op].kind == FileOperation::kWrite && log[op].path == path) return true;
  }
  return false;
}

// Judges the states of a file repaired in place, each distinct content once.
class CFileJudge {
 public:
  using ScanAgain = std::function<bool(const std::string& path)>;  // true: ends clean
  CFileJudge(const RepairChain& chain, ScanAgain scanAgain)
      : m_chain(chain),
        m_shapes(chain),
        m_scanAgain(std::move(scanAgain)),
        m_scratch(m_folder.File("again.exe")) {}

  void Judge(const std::vector<uint8_t>& bytes, bool entryCut,
             const std::function<std::string()>& state, Verdict* verdict) {
    const Judgement judgement = JudgementOf(bytes);
    if (judgement.shape == FileShape::kTornEntry && entryCut) {
      ++verdict->torn;
      if (judgement.scan == kRepairedAsUninterrupted) ++verdict->tornRecovered;
    } else if (judgement.shape != FileShape::kRunnable) {
      verdict->bad.Add(crash::FileShapeName(judgement.shape), state);
    } else if (judgement.scan == kNeither) {
      verdict->bad.Add("a second scan leaves it neither repaired nor clean and runnable", state);
    }
  }

 private:
  enum ScanResult { kNeither, kRepairedAsUninterrupted, kCleanAndRunnable };
  struct Judgement {
    FileShape shape;
    ScanResult scan;
  };

  Judgement JudgementOf(const std::vector<uint8_t>& bytes) {
    const uint64_t digest = crash::Digest(bytes);
    const auto known = m_judged.find(digest);
    if (known != m_judged.end()) return known->second;
    Judgement judgement{m_shapes.Of(bytes), kNeither};
    EXPECT_TRUE(testfs::WriteAll(m_scratch, bytes));
    const bool clean = m_scanAgain(m_scratch);
    const std::vector<uint8_t> after = Bytes(m_scratch);
    if (after == m_chain.steps.back()) {
      judgement.scan = kRepairedAsUninterrupted;
    } else if (clean && crash::HasRepairedEntryCode(m_chain, after)) {
      judgement.scan = kCleanAndRunnable;
    }
    m_judged[digest] = judgement;
    return judgement;
  }

  const RepairChain& m_chain;
  crash::CShapes m_shapes;
  ScanAgain m_scanAgain;
  CFolder m_folder;
  std::string m_scratch;
  std::map<uint64_t, Judgement> m_judged;
};

}  // namespace

// The tool repairs each file in place: a file with both variants loses variant A, and then,
// checked again, variant B.
TEST(CrashStates, ToolInPlace) {
  for (const RepairChain& chain : InPlaceChains()) {
    CFolder folder;
    const std::string path = folder.File("prog.exe");
    ASSERT_TRUE(testfs::WriteAll(path, chain.steps[0]));
    std::vector<FileOperation> log;
    {
      crashlog::CLogging logging;
      crash::RunTool(folder.path(), PLATFORM_NT);
      log = logging.log.Operations();
    }
    const std::vector<uint8_t>& repaired = chain.steps.back();
    ASSERT_EQ(Bytes(path), repaired) << chain.name;
    const Disk before{{{path, chain.steps[0]}}, {}, {}};
    ASSERT_EQ(crash::Replay(before, log).files.at(path), repaired) << chain.name;
    // One "cleaned" for each repair, in the order of the chain's steps.
    std::vector<size_t> reports;
    for (size_t i = 0; i < log.size(); ++i) {
      if (log[i].kind == FileOperation::kReport && log[i].path == path &&
          log[i].other == kStatusCleaned)
        reports.push_back(i);
    }
    ASSERT_EQ(reports.size(), chain.steps.size() - 1) << chain.name;

    Verdict verdict;
    CFileJudge judge(chain, crash::ScanAgainWithTool);
    verdict.count =
        crash::ForEachCrashState(before, log, NameRule::kWithFile, [&](const CrashState& state) {
          const std::vector<uint8_t>& bytes = state.disk.files.at(path);
          auto described = [&] { return crash::Describe(log, state); };
          // Told of the k-th repair, and the file not written since: it is that repair.
          size_t told = 0;
          while (told < reports.size() && reports[told] < state.issued) ++told;
          if (told > 0 && !WrittenBetween(log, path, reports[told - 1], state.issued) &&
              bytes != chain.steps[told]) {
            verdict.bad.Add("told \"cleaned\" before the repair was on the disk", described);
          }
          judge.Judge(bytes, EntryWriteCut(log, state, path, chain.entryOffset), described,
                      &verdict);
        });
    Expect("tool in place, " + chain.name, verdict);
  }
}

// A locked file is copied, the copy repaired of every variant that found the file locked,
// and its replacement at the next start recorded: on the 95/98/Me family and on NT.
TEST(CrashStates, ToolDeferred) {
  const std::vector<RepairChain> chains = {crash::VariantAChain(), crash::VariantBChain(),
                                           crash::BothVariantsChain()};
  for (const short platform :
       {static_cast<short>(PLATFORM_WIN9X), static_cast<short>(PLATFORM_NT)}) {
    for (const RepairChain& chain : chains) {
      // Columns: whether a stale copy of an earlier run stands under the copy's name.
      for (const bool stale : {false, true}) {
        const std::string name = std::string(platform == PLATFORM_NT ? "NT" : "95/98/Me") + ", " +
                                 chain.name + (stale ? ", over a stale copy" : "");
        CFolder folder;
        const std::string path = folder.File("prog.exe");
        const std::string copy = path + ".tmp";
        ASSERT_TRUE(testfs::WriteAll(path, chain.steps[0]));
        Disk before{{{path, chain.steps[0]}}, {}, {}};
        if (stale) {
          ASSERT_TRUE(testfs::WriteAll(copy, std::vector<uint8_t>(5000, 0x5A)));
          before.files[copy] = std::vector<uint8_t>(5000, 0x5A);
        }
        std::vector<FileOperation> log;
        {
          testfs::FileHolder program(path, true);  // running: others may read it, not write
          ASSERT_TRUE(program.holding());
          crashlog::CLogging logging;
          crash::RunTool(folder.path(), platform);
          log = logging.log.Operations();
        }
        const std::vector<uint8_t>& repaired = chain.steps.back();
        ASSERT_EQ(Bytes(path), chain.steps[0]) << name;
        ASSERT_EQ(Bytes(copy), repaired) << name;
        const Disk after = crash::Replay(before, log);
        ASSERT_EQ(after.files.at(copy), repaired) << name;
        ASSERT_EQ(after.records.count({path, copy}), 1u) << name;
        const size_t reported = crash::ReportIndex(log, path, kStatusCleanAtStartup);
        ASSERT_LT(reported, log.size()) << name;

        Verdict verdict;
        verdict.count = crash::ForEachCrashState(
            before, log, NameRule::kWithFile, [&](const CrashState& state) {
              auto described = [&] { return crash::Describe(log, state); };
              if (state.disk.files.at(path) != chain.steps[0]) {
                verdict.bad.Add("the locked file itself changed", described);
              }
              const bool recorded = state.disk.records.count({path, copy}) != 0;
              const auto made = state.disk.files.find(copy);
              const bool whole = made != state.disk.files.end() && made->second == repaired;
              if (recorded && !whole) {
                verdict.bad.Add("a record names a copy that is not whole and repaired", described);
              }
              if (state.issued > reported && !(recorded && whole)) {
                verdict.bad.Add("told \"will be cleaned at startup\" before it was on the disk",
                                described);
              }
            });
        Expect("tool deferred, " + name, verdict);
      }
    }
  }
}

namespace {

// The scanner's examination of a file of `chain`, with a backup first through `calls` when
// `withBackup`, and every state a crash could leave it in, judged into *verdict.
void JudgeScanner(const RepairChain& chain, bool withBackup, const BackupCalls& calls,
                  Verdict* verdict) {
  CFolder folder;
  CFolder backups;
  ASSERT_TRUE(testfs::MakeDirectory(folder.File("programs")));
  ASSERT_TRUE(testfs::MakeDirectory(folder.File("programs/tools")));
  const std::string path = folder.File("programs/tools/prog.exe");
  const std::string backup = backups.File("programs/tools/prog.exe");
  ASSERT_TRUE(testfs::WriteAll(path, chain.steps[0]));
  std::vector<FileOperation> log;
  {
    crashlog::CLogging logging;
    const FileOutcome outcome =
        crash::RunScanner(folder.path(), path, withBackup ? backups.path() : "", calls);
    // The scanner's lines follow the examination.
    for (const FileFinding& finding : outcome.findings) {
      ASSERT_EQ(finding.status, FINDING_CLEANED);
      NoteOperation(FileOperation::kReport, path, "cleaned");
    }
    log = logging.log.Operations();
  }
  const std::vector<uint8_t>& repaired = chain.steps.back();
  ASSERT_EQ(Bytes(path), repaired);
  const Disk before{{{path, chain.steps[0]}}, {}, {}};
  const Disk after = crash::Replay(before, log);
  ASSERT_EQ(after.files.at(path), repaired);
  if (withBackup) ASSERT_EQ(after.files.at(backup), chain.steps[0]);
  const size_t reported = crash::ReportIndex(log, path, "cleaned");
  ASSERT_LT(reported, log.size());

  CFileJudge judge(chain, crash::ScanAgainWithScanner);
  verdict->count =
      crash::ForEachCrashState(before, log, NameRule::kWithFolder, [&](const CrashState& state) {
        const std::vector<uint8_t>& bytes = state.disk.files.at(path);
        auto described = [&] {
          return crash::Describe(log, state,
                                 {{folder.path(), "scanned"}, {backups.path(), "backups"}});
        };
        if (state.issued > reported && bytes != repaired) {
          verdict->bad.Add("told \"cleaned\" before the repair was on the disk", described);
        }
        if (withBackup && bytes != chain.steps[0]) {
          const auto kept = state.disk.files.find(backup);
          if (kept == state.disk.files.end() || kept->second != chain.steps[0]) {
            verdict->bad.Add("the original bytes neither in the file nor in the backup", described);
          }
        }
        judge.Judge(bytes, EntryWriteCut(log, state, path, chain.entryOffset), described, verdict);
      });
}

}  // namespace

// The scanner repairs a file of every variant in one run, with and without a backup first;
// the backup keeps the file's path below the scanned folder, two folders that it makes.
TEST(CrashStates, Scanner) {
  for (const bool withBackup : {false, true}) {
    for (const RepairChain& chain : InPlaceChains()) {
      const std::string name = std::string(withBackup ? "--backup, " : "") + chain.name;
      SCOPED_TRACE(name);
      Verdict verdict;
      JudgeScanner(chain, withBackup, SystemBackupCalls(), &verdict);
      if (HasFatalFailure()) return;
      Expect("scanner, " + name, verdict);
    }
  }
}

// The check judges the backup's own calls, whose syncs note themselves only when made: a
// backup whose sync does nothing leaves states where the file is written and its original
// bytes are on the disk nowhere.
TEST(CrashStates, ABackupThatIsNotSyncedIsFound) {
  BackupCalls unsynced = SystemBackupCalls();
  unsynced.sync = [](int) { return 0; };
  Verdict verdict;
  JudgeScanner(crash::VariantAChain(), true, unsynced, &verdict);
  EXPECT_GT(verdict.bad.Count("the original bytes neither in the file nor in the backup"), 0u);
}
