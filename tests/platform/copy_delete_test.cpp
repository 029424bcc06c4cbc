// Copying and deleting files as the cleaning of locked files relies on them. The same cases
// run against Windows (under Wine) and against our native layer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32_api.h"
#include "tests/support/test_files.h"

namespace {

// Checks which bytes, attributes and error codes CopyFileA and DeleteFileA leave behind, in
// success and in failure. Each test starts in its own temporary folder with a patterned source
// file and a target name where nothing stands yet. The table-driven tests set up one obstacle per
// row, make the call and then look at what is on disk. Rows share the same source and target, so a
// row that changes either must put it back before the next one runs.
bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // The failure value has every bit set, so without the first test a missing path would pass for a
  // folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsReadOnly(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::vector<uint8_t> Bytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  testfs::ReadAll(path, &bytes);
  return bytes;
}

// Callers skip their read-only case when this returns true, and the printed note keeps the skip
// visible in the test output.
bool ReadOnlyCannotHold() {
  if (!testfs::WineRunsAsRoot()) return false;
  std::printf("note: Wine runs as root here; the read-only attribute cannot hold\n");
  return true;
}

class CopyDelete : public ::testing::Test {
 protected:
  void SetUp() override {
    // Larger than one buffer of the native copy, and not a multiple of it.
    source_ = dir_.File("source.bin");
    bytes_.resize(200003);
    // The low byte of i * 7 repeats every 256 bytes; adding i / 251 shifts each repeat, so a block
    // copied to the wrong offset shows up. Byte 0 is 0, for example, while byte 256 is 1792 + 1,
    // which is stored as 1.
    for (size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = static_cast<uint8_t>(i * 7 + i / 251);
    ASSERT_TRUE(testfs::WriteAll(source_, bytes_));
    target_ = dir_.File("target.bin");
  }
  void TearDown() override {
    // Windows refuses to delete read-only files, so the attribute is cleared before dir_ is
    // destroyed. The target may not exist, so the result is ignored.
    for (const std::string& p : {source_, target_})
      SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
  }

  testfs::TempDir dir_;
  std::string source_, target_;
  std::vector<uint8_t> bytes_;
};

TEST_F(CopyDelete, CopyCarriesEveryByteAndTheReadOnlyAttribute) {
  ASSERT_TRUE(CopyFileA(source_.c_str(), target_.c_str(), TRUE));
  EXPECT_EQ(testfs::FirstDifference(Bytes(target_), bytes_), -1);
  EXPECT_FALSE(IsReadOnly(target_));
  // With the target gone, the next copy has to create it, and the attribute seen afterwards can
  // only come from that copy.
  ASSERT_TRUE(DeleteFileA(target_.c_str()));

  ASSERT_TRUE(SetFileAttributesA(source_.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(CopyFileA(source_.c_str(), target_.c_str(), FALSE));
  EXPECT_EQ(testfs::FirstDifference(Bytes(target_), bytes_), -1);
  EXPECT_TRUE(IsReadOnly(target_));
  EXPECT_EQ(testfs::FirstDifference(Bytes(source_), bytes_), -1);
}

TEST_F(CopyDelete, FailIfExistsKeepsTheTargetOtherwiseItIsReplaced) {
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  ASSERT_TRUE(testfs::WriteAll(target_, old));
  EXPECT_FALSE(CopyFileA(source_.c_str(), target_.c_str(), TRUE));
  // The error is read before Bytes() opens the file, since later calls may overwrite it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(Bytes(target_), old);

  ASSERT_TRUE(CopyFileA(source_.c_str(), target_.c_str(), FALSE));
  EXPECT_EQ(testfs::FirstDifference(Bytes(target_), bytes_), -1);
}

// A copy that fails leaves no new file, and nothing that stood in its way is harmed.
TEST_F(CopyDelete, FailedCopyLeavesNoPartialTarget) {
  enum class Way {
    kMissingSource,
    kSourceIsFolder,
    kSourceHeld,
    kTargetFolderMissing,
    kTargetIsFolder,
    kTargetReadOnly,
    kOntoItself
  };
  // Columns: what goes wrong, the way it is set up.
  const struct {
    const char* what;
    Way way;
  } cases[] = {
      {"missing source", Way::kMissingSource},
      {"source is a folder", Way::kSourceIsFolder},
      {"source held with no sharing", Way::kSourceHeld},
      {"target's folder missing", Way::kTargetFolderMissing},
      {"target is a folder", Way::kTargetIsFolder},
      {"target is read-only", Way::kTargetReadOnly},
      {"onto itself", Way::kOntoItself},
  };
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  for (const auto& c : cases) {
    std::string from = source_;
    std::string to = target_;
    HANDLE holder = INVALID_HANDLE_VALUE;
    switch (c.way) {
      case Way::kMissingSource:
        from = dir_.File("missing");
        break;
      case Way::kSourceIsFolder:
        from = dir_.File("folder-source");
        ASSERT_TRUE(testfs::MakeDirectory(from)) << c.what;
        ASSERT_TRUE(testfs::WriteAll(testfs::JoinPath(from, "inner"), {'i'})) << c.what;
        break;
      case Way::kSourceHeld:
        // Share mode 0 makes every other open of the source fail while this handle lives,
        // including the one the copy needs.
        holder = CreateFileA(source_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE) << c.what;
        break;
      case Way::kTargetFolderMissing:
        to = testfs::JoinPath(dir_.File("missing"), "target.bin");
        break;
      case Way::kTargetIsFolder:
        to = dir_.File("folder-target");
        ASSERT_TRUE(testfs::MakeDirectory(to)) << c.what;
        break;
      case Way::kTargetReadOnly:
        // This continue belongs to the for loop, so the whole row is skipped before the target is
        // written and nothing needs undoing.
        if (ReadOnlyCannotHold()) continue;
        ASSERT_TRUE(testfs::WriteAll(target_, old)) << c.what;
        ASSERT_TRUE(SetFileAttributesA(target_.c_str(), FILE_ATTRIBUTE_READONLY)) << c.what;
        break;
      case Way::kOntoItself:
        to = source_;
        break;
    }

    EXPECT_FALSE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << c.what;
    // The handle has to go before the source is read back below, or that read would be refused as
    // well.
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);

    // For the copy onto itself this is the check that matters: opening the target for writing
    // first would have emptied the source.
    EXPECT_EQ(testfs::FirstDifference(Bytes(source_), bytes_), -1) << c.what;
    switch (c.way) {
      case Way::kTargetIsFolder:
        EXPECT_TRUE(IsDirectory(to)) << c.what;
        break;
      case Way::kTargetReadOnly:
        EXPECT_EQ(Bytes(target_), old) << c.what;
        // Later rows expect nothing under the target name, so the file is removed here, and the
        // attribute has to be cleared first for that to work.
        SetFileAttributesA(target_.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(target_.c_str());
        break;
      // Here the target is the source, which must still exist, so the check for an absent target
      // does not apply.
      case Way::kOntoItself:
        break;
      default:
        EXPECT_FALSE(testfs::Exists(to)) << c.what;
        break;
    }
  }
}

TEST_F(CopyDelete, DeleteRemovesPlainFilesOnly) {
  ASSERT_TRUE(testfs::MakeDirectory(dir_.File("folder")));
  // Columns: what is deleted, whether it goes, the error when it stays.
  const struct {
    const char* what;
    std::string path;
    bool readOnly, goes;
    DWORD error;
  } cases[] = {
      {"a plain file", source_, false, true, ERROR_SUCCESS},
      {"a read-only file", target_, true, false, ERROR_ACCESS_DENIED},
      {"a folder", dir_.File("folder"), false, false, ERROR_ACCESS_DENIED},
      {"nothing", dir_.File("missing"), false, false, ERROR_FILE_NOT_FOUND},
  };
  // Written after the table but before the loop, because the rows only hold paths. Only the
  // read-only row uses this file.
  ASSERT_TRUE(testfs::WriteAll(target_, {'r'}));
  for (const auto& c : cases) {
    if (c.readOnly) {
      if (ReadOnlyCannotHold()) continue;
      ASSERT_TRUE(SetFileAttributesA(c.path.c_str(), FILE_ATTRIBUTE_READONLY)) << c.what;
    }
    EXPECT_EQ(DeleteFileA(c.path.c_str()) != FALSE, c.goes) << c.what;
    if (!c.goes) {
      // The last error is checked before the attribute query below, which sets its own error when
      // the path is missing.
      EXPECT_EQ(GetLastError(), c.error) << c.what;
      // A refused delete must leave the entry in place: the read-only file and the folder still
      // have attributes, while the missing path has none either way.
      EXPECT_EQ(GetFileAttributesA(c.path.c_str()) != INVALID_FILE_ATTRIBUTES,
                c.error != ERROR_FILE_NOT_FOUND)
          << c.what;
    } else {
      EXPECT_FALSE(testfs::Exists(c.path)) << c.what;
    }
  }
}

}  // namespace
