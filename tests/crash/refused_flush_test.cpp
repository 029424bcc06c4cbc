// A flush the disk refuses: the repair is then not known to be on the disk, so it is never
// reported as done. Each flush of each path is refused in turn through the operation log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/variant_a/variant_a_engine.h"
#include "engines/variant_b/variant_b_engine.h"
#include "platform/native/file_operation_log.h"
#include "scan/platform_family.h"
#include "scan/result_rows.h"
#include "tests/crash/crash_samples.h"
#include "tests/crash/crash_states.h"
#include "tests/crash/logged_calls.h"
#include "tests/crash/repair_runs.h"
#include "tests/support/file_holder.h"
#include "tests/support/test_files.h"

namespace {

using crash::Bytes;
using crash::CFolder;
using crash::RepairChain;

size_t Flushes(const std::vector<FileOperation>& log) {
  size_t flushes = 0;
  for (const FileOperation& op : log) {
    flushes += op.kind == FileOperation::kFlush || op.kind == FileOperation::kFlushFolder ||
               op.kind == FileOperation::kFlushRecord;
  }
  return flushes;
}

// The statuses told of `path`, in order.
std::vector<std::string> Reports(const std::vector<FileOperation>& log, const std::string& path) {
  std::vector<std::string> reports;
  for (const FileOperation& op : log) {
    if (op.kind == FileOperation::kReport && op.path == path) reports.push_back(op.other);
  }
  return reports;
}

bool Recorded(const std::vector<FileOperation>& log) {
  for (const FileOperation& op : log) {
    if (op.kind == FileOperation::kRecord) return true;
  }
  return false;
}

}  // namespace

// Either engine, either of its two flushes (after the entry code, after the zero fill): the
// verdict is "unable to clean", in the driver and in the tool's rows.
TEST(RefusedFlush, InPlaceRepairIsUnableToClean) {
  // Columns: the sample, its engine's driver, the variant's row.
  const struct {
    RepairChain chain;
    ScanVerdict (*clean)(const char*);
    const char* variantRow;
  } cases[] = {
      {crash::VariantAChain(), CleanFileA, "infected Win32.Quelder.A@mm"},
      {crash::VariantBChain(), CleanFileB, "infected Win32.Quelder.B@mm"},
  };
  for (const auto& c : cases) {
    for (const int refused : {1, 2}) {
      CFolder folder;
      const std::string path = folder.File("prog.exe");
      ASSERT_TRUE(testfs::WriteAll(path, c.chain.steps[0]));
      {
        crashlog::CLogging logging;
        logging.log.failFlush = refused;
        EXPECT_STREQ("VERDICT_CLEAN_FAILED", VerdictName(c.clean(path.c_str())))
            << c.chain.name << ", flush " << refused;
        EXPECT_EQ(Flushes(logging.log.Operations()), static_cast<size_t>(refused - 1));
      }
      ASSERT_TRUE(testfs::WriteAll(path, c.chain.steps[0]));
      std::vector<FileOperation> log;
      {
        crashlog::CLogging logging;
        logging.log.failFlush = refused;
        crash::RunTool(folder.path(), PLATFORM_NT);
        log = logging.log.Operations();
      }
      EXPECT_EQ(Reports(log, path), (std::vector<std::string>{kStatusCleanFailed, c.variantRow}))
          << c.chain.name << ", flush " << refused;
    }
  }
}

// Each flush of a deferred cleaning, on either family: the two of the copy's repair, which
// put the whole copy on the disk before the record, and the record's after it (the registry
// on NT, wininit.ini itself on 95/98/Me). No "will be cleaned at startup", and no copy left;
// where the record was already made, it finds no copy at the next start and leaves the file
// as it is.
TEST(RefusedFlush, DeferredCleaningIsUnableToCleanAndLeavesNoCopy) {
  const RepairChain chain = crash::VariantAChain();
  for (const short platform :
       {static_cast<short>(PLATFORM_WIN9X), static_cast<short>(PLATFORM_NT)}) {
    // Flushes: variant A's two on the copy, then the record's.
    for (int refused = 1; refused <= 3; ++refused) {
      const std::string name = std::string(platform == PLATFORM_NT ? "NT" : "95/98/Me") +
                               ", flush " + std::to_string(refused);
      CFolder folder;
      const std::string path = folder.File("prog.exe");
      const std::string copy = path + ".tmp";
      ASSERT_TRUE(testfs::WriteAll(path, chain.steps[0]));
      std::vector<FileOperation> log;
      {
        testfs::FileHolder program(path, true);
        ASSERT_TRUE(program.holding());
        crashlog::CLogging logging;
        logging.log.failFlush = refused;
        crash::RunTool(folder.path(), platform);
        log = logging.log.Operations();
      }
      EXPECT_EQ(Reports(log, path),
                (std::vector<std::string>{kStatusCleanFailed, "infected Win32.Quelder.A@mm"}))
          << name;
      EXPECT_FALSE(testfs::Exists(copy)) << name;
      EXPECT_EQ(Recorded(log), refused == 3) << name;
      EXPECT_EQ(Bytes(path), chain.steps[0]) << name;

      // A record that reaches the disk after all names the copy whole or not at all.
      const crash::Disk before{{{path, chain.steps[0]}}, {}, {}};
      crash::ForEachCrashState(
          before, log, crash::NameRule::kWithFile, [&](const crash::CrashState& state) {
            if (state.disk.records.empty()) return;
            const auto made = state.disk.files.find(copy);
            EXPECT_TRUE(made == state.disk.files.end() || made->second == chain.steps.back())
                << name << ": " << crash::Describe(log, state);
          });
    }
  }
}

// The scanner: a refused sync of the backup (the copy, or a folder on its way) leaves the file
// as it was and no backup; a refused flush of the repair is "unable to clean".
TEST(RefusedFlush, ScannerBacksUpWholeOrRepairsNothing) {
  const RepairChain chain = crash::VariantBChain();
  // Flushes: the backup, its folder, the backup folder, then the repair's two.
  for (int refused = 1; refused <= 5; ++refused) {
    CFolder folder;
    CFolder backups;
    ASSERT_TRUE(testfs::MakeDirectory(folder.File("programs")));
    const std::string path = folder.File("programs/prog.exe");
    ASSERT_TRUE(testfs::WriteAll(path, chain.steps[0]));
    FileOutcome outcome;
    {
      crashlog::CLogging logging;
      logging.log.failFlush = refused;
      outcome = crash::RunScanner(folder.path(), path, backups.path(), SystemBackupCalls());
    }
    ASSERT_EQ(outcome.findings.size(), 1u) << "flush " << refused;
    EXPECT_EQ(outcome.findings[0].status, FINDING_UNABLE_TO_CLEAN) << "flush " << refused;
    EXPECT_EQ(outcome.backupFailed, refused <= 3) << "flush " << refused;
    if (refused <= 3) {
      EXPECT_EQ(Bytes(path), chain.steps[0]) << "flush " << refused;
      EXPECT_FALSE(testfs::Exists(backups.File("programs/prog.exe"))) << "flush " << refused;
    } else {
      EXPECT_EQ(Bytes(backups.File("programs/prog.exe")), chain.steps[0]);
    }
  }
}
