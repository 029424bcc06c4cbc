// The crash model itself, on small logs whose states can be listed by hand.
#include "tests/crash/crash_states.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using crash::Disk;
using crash::NameRule;

FileOperation Op(FileOperation::Kind kind, const std::string& path, uint64_t offset = 0,
                 std::vector<uint8_t> bytes = {}) {
  FileOperation op;
  op.kind = kind;
  op.path = path;
  op.offset = offset;
  op.bytes = std::move(bytes);
  return op;
}

// Every distinct content of `path` (or "(none)") among the states after the whole log.
std::set<std::string> ContentsAtEnd(const Disk& before, const std::vector<FileOperation>& log,
                                    NameRule rule, const std::string& path) {
  std::set<std::string> contents;
  crash::ForEachCrashState(before, log, rule, [&](const crash::CrashState& state) {
    if (state.issued != log.size()) return;
    const auto file = state.disk.files.find(path);
    contents.insert(file == state.disk.files.end()
                        ? "(none)"
                        : std::string(file->second.begin(), file->second.end()));
  });
  return contents;
}

}  // namespace

// What a flush of a file made durable stays; a later write of two sectors reaches the disk
// whole, not at all, or only on one side of the cut.
TEST(CrashModel, AWriteAfterTheFlushIsWholeAbsentOrCutAtASector) {
  const Disk before{{{"/f", std::vector<uint8_t>(1024, '.')}}, {}, {}};
  const std::vector<FileOperation> log = {
      Op(FileOperation::kWrite, "/f", 0, std::vector<uint8_t>(4, 'a')),
      Op(FileOperation::kFlush, "/f"),
      Op(FileOperation::kWrite, "/f", 500, std::vector<uint8_t>(24, 'b')),
  };
  const std::string start = "aaaa" + std::string(496, '.');
  const std::string tail(500, '.');
  EXPECT_EQ(ContentsAtEnd(before, log, NameRule::kWithFile, "/f"),
            (std::set<std::string>{start + std::string(24, '.') + tail,
                                   start + std::string(24, 'b') + tail,
                                   start + std::string(12, 'b') + std::string(12, '.') + tail,
                                   start + std::string(12, '.') + std::string(12, 'b') + tail}));
  size_t states = 0;
  const crash::StateCount count = crash::ForEachCrashState(
      before, log, NameRule::kWithFile, [&](const crash::CrashState&) { ++states; });
  // Columns: crash before anything (1), after the first write (2: it reached or not), after
  // the flush (1), after the last write (4).
  EXPECT_EQ(count.crashPoints, 4u);
  EXPECT_EQ(count.states, 8u);
  EXPECT_EQ(states, 8u);
}

// A flush puts only its own object on the disk: another file's writes stay in doubt, and a
// new file's name, through POSIX, waits for its folder's flush.
TEST(CrashModel, AFlushCoversItsOwnObjectOnly) {
  const Disk before{{{"/d/old", {'o'}}}, {}, {}};
  const std::vector<FileOperation> log = {
      Op(FileOperation::kWrite, "/d/old", 0, {'x'}),
      Op(FileOperation::kMakeFolder, "/d/new"),
      Op(FileOperation::kCreate, "/d/new/copy"),
      Op(FileOperation::kWrite, "/d/new/copy", 0, {'c'}),
      Op(FileOperation::kFlush, "/d/new/copy"),
  };
  EXPECT_EQ(ContentsAtEnd(before, log, NameRule::kWithFile, "/d/old"),
            (std::set<std::string>{"o", "x"}));
  // The folder and the copy's name were never flushed: the copy may be gone; there, its
  // content is what was flushed.
  EXPECT_EQ(ContentsAtEnd(before, log, NameRule::kWithFolder, "/d/new/copy"),
            (std::set<std::string>{"(none)", "c"}));

  std::vector<FileOperation> synced = log;
  synced.push_back(Op(FileOperation::kFlushFolder, "/d/new"));
  synced.push_back(Op(FileOperation::kFlushFolder, "/d"));
  EXPECT_EQ(ContentsAtEnd(before, synced, NameRule::kWithFolder, "/d/new/copy"),
            (std::set<std::string>{"c"}));
  // Through Windows a file's name goes with the file's own flush.
  const std::vector<FileOperation> flat = {
      Op(FileOperation::kCreate, "/d/copy"),
      Op(FileOperation::kWrite, "/d/copy", 0, {'c'}),
      Op(FileOperation::kFlush, "/d/copy"),
  };
  EXPECT_EQ(ContentsAtEnd(before, flat, NameRule::kWithFile, "/d/copy"),
            (std::set<std::string>{"c"}));
  EXPECT_EQ(ContentsAtEnd(before, flat, NameRule::kWithFolder, "/d/copy"),
            (std::set<std::string>{"(none)", "c"}));
}

// The record of a replacement is one more write, on the disk once the records are flushed.
TEST(CrashModel, ARecordIsOneMoreWrite) {
  FileOperation record = Op(FileOperation::kRecord, "/p");
  record.other = "/p.tmp";
  const std::vector<FileOperation> log = {record, Op(FileOperation::kFlushRecord, "")};
  std::set<size_t> withRecord;
  std::set<size_t> without;
  crash::ForEachCrashState(Disk(), log, NameRule::kWithFile, [&](const crash::CrashState& state) {
    (state.disk.records.empty() ? without : withRecord).insert(state.issued);
  });
  EXPECT_EQ(withRecord, (std::set<size_t>{1, 2}));
  EXPECT_EQ(without, (std::set<size_t>{0, 1}));
}
