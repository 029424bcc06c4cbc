// The 95/98/Me family's way of recording a replacement at the next start, against the real
// system (under Wine): wininit.ini in the Windows folder of the test prefix; and which family
// gets which recorder. The NT family's record is startup_step_test.cpp's.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32_api.h"
#include "scan/platform_family.h"
#include "scan/startup_record.h"
#include "scan/windows_pe.h"
#include "scan/wininit_record.h"
#include "tests/support/test_files.h"

namespace {

// A copy named by its path, for the recorders, which take the file and its copy as objects.
class NamedCopy final : public CRepairCopy {
 public:
  explicit NamedCopy(const std::string& path) : m_path(path), m_file(m_path.c_str()) {}
  const char* Path() const override { return m_path.c_str(); }
  HANDLE Open(DWORD access, DWORD share) override { return m_file.Open(access, share); }
  FILE* OpenStream(bool forWriting) override { return m_file.OpenStream(forWriting); }
  void ClearReadOnlyAndHidden() override { m_file.ClearReadOnlyAndHidden(); }

 private:
  std::string m_path;
  CPathEngineFile m_file;
};

bool RecordPaths(CReplacementRecord& record, const std::string& path, const std::string& copy) {
  CPathEngineFile file(path.c_str());
  NamedCopy named(copy);
  return record.Record(file, named);
}

TEST(NewReplacementRecord, OneRecorderPerFamilyAndNoneElsewhere) {
  std::unique_ptr<CReplacementRecord> win9x(NewReplacementRecord(PLATFORM_WIN9X));
  std::unique_ptr<CReplacementRecord> nt(NewReplacementRecord(PLATFORM_NT));
  EXPECT_NE(dynamic_cast<CWininitRecord*>(win9x.get()), nullptr);
  EXPECT_NE(dynamic_cast<CStartupRecord*>(nt.get()), nullptr);
  for (const short other :
       {static_cast<short>(PLATFORM_OTHER), static_cast<short>(3), static_cast<short>(-1)}) {
    std::unique_ptr<CReplacementRecord> none(NewReplacementRecord(other));
    EXPECT_EQ(none, nullptr) << other;
  }
}

// Windows PE keeps its registry in memory: a record there is lost when it stops, so none is
// made, and the rows say "unable to clean" rather than promise the next start.
TEST(NewReplacementRecord, NoneOnWindowsPe) {
  EXPECT_FALSE(RunsFromWindowsPe()) << "the test prefix is no Windows PE";
  std::unique_ptr<CReplacementRecord> pe(NewReplacementRecordOn(PLATFORM_NT, true));
  EXPECT_EQ(pe, nullptr);
  std::unique_ptr<CReplacementRecord> installed(NewReplacementRecordOn(PLATFORM_NT, false));
  EXPECT_NE(dynamic_cast<CStartupRecord*>(installed.get()), nullptr);
}

// Writes into the test prefix's own Windows folder and takes its lines out again, removing the
// file when the test made it.
class WininitRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    char windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(windows, sizeof windows);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, sizeof windows);
    ini_ = std::string(windows) + "\\wininit.ini";
    existed_ = testfs::Exists(ini_);
  }
  void TearDown() override {
    for (const std::string& key : keys_)
      WritePrivateProfileStringA("rename", key.c_str(), nullptr, "wininit.ini");
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, "wininit.ini");  // flush the cache
    if (!existed_) DeleteFileA(ini_.c_str());
  }

  std::string Short(const std::string& path) {
    char out[MAX_PATH];
    const DWORD length = GetShortPathNameA(path.c_str(), out, sizeof out);
    EXPECT_GT(length, 0u) << path;
    keys_.push_back(out);
    return out;
  }

  // The value under `key` in [rename] of the Windows folder's wininit.ini, "(none)" if absent.
  std::string Line(const std::string& key) {
    char value[MAX_PATH];
    GetPrivateProfileStringA("rename", key.c_str(), "(none)", value, sizeof value, ini_.c_str());
    return value;
  }

  testfs::TempDir dir_;
  std::string ini_;
  bool existed_ = false;
  std::vector<std::string> keys_;
};

TEST_F(WininitRecord, EachReplacementIsALineOfShortNames) {
  const std::string first = dir_.File("first long name.exe");
  const std::string second = dir_.File("second long name.exe");
  for (const std::string& p : {first, second, first + ".tmp", second + ".tmp"}) {
    ASSERT_TRUE(testfs::WriteAll(p, {'x'})) << p;
  }
  CWininitRecord record;
  ASSERT_TRUE(RecordPaths(record, first, first + ".tmp"));
  ASSERT_TRUE(RecordPaths(record, second, second + ".tmp"));

  // The lines are in the file itself, not only in the system's cache of it.
  std::vector<uint8_t> raw;
  ASSERT_TRUE(testfs::ReadAll(ini_, &raw));
  const std::string written(raw.begin(), raw.end());

  // Columns: the file, its copy.
  for (const std::string& p : {first, second}) {
    const std::string key = Short(p);
    const std::string value = Short(p + ".tmp");
    EXPECT_EQ(key.find(' '), std::string::npos) << key;
    EXPECT_NE(key, p);
    EXPECT_EQ(Line(key), value) << p;
    EXPECT_EQ(Line(p), "(none)") << "the long name is not a key";
    EXPECT_NE(written.find(key + "=" + value), std::string::npos) << written;
  }
}

TEST_F(WininitRecord, NothingIsWrittenForAPathThatCannotBeNamed) {
  const std::string file = dir_.File("present.exe");
  ASSERT_TRUE(testfs::WriteAll(file, {'x'}));
  CWininitRecord record;
  // The copy is missing: it has no short name.
  EXPECT_FALSE(RecordPaths(record, file, dir_.File("missing.tmp")));
  EXPECT_EQ(Line(Short(file)), "(none)");
}

// A name the profile reader would split or skip never goes into the file as it stands: it is
// either refused or given in a short form without the offending character.
TEST_F(WininitRecord, NamesThatWouldReadBackOtherwiseAreRefusedOrShortened) {
  char previous[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(sizeof previous, previous), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(dir_.path().c_str()));
  for (const char* name : {"a=b.exe", ";comment.exe", "[section].exe", "=lead"}) {
    ASSERT_TRUE(testfs::WriteAll(dir_.File(name), {'x'})) << name;
    // Relative, so that the name itself starts the path; and in full.
    for (const std::string& path : {std::string(name), dir_.File(name)}) {
      char out[260];
      std::memset(out, '#', sizeof out);
      const bool ok = WininitPathFor(path.c_str(), out);
      if (ok) {
        EXPECT_EQ(std::strchr(out, '='), nullptr) << path << " -> " << out;
        EXPECT_NE(out[0], ';') << path << " -> " << out;
        EXPECT_NE(out[0], '[') << path << " -> " << out;
      } else {
        EXPECT_EQ(out[0], '\0') << path;
      }
    }
  }
  SetCurrentDirectoryA(previous);
}

}  // namespace
