// On 64-bit Windows a 32-bit program that names C:\Windows\System32 is shown SysWOW64 instead.
// The dialog's run and quelder-scan.exe, given System32, must walk, check and repair the
// folder the user named. Run in a 64-bit Wine prefix (system_folder.sh): in the 32-bit build
// the program is shown SysWOW64 like any 32-bit program there; in the 64-bit build nothing is
// redirected, and the same must hold.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/file_system_redirection.h"
#include "scan/platform_family.h"
#include "scan/scan_run.h"
#include "tests/scan/scan_fakes.h"
#include "tests/support/run_program.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

namespace {

using testpe::SampleKind;

const char kSystemFolder[] = "C:\\Windows\\System32";
const char kInfected[] = "C:\\Windows\\System32\\qc-system-folder.exe";
const char kShownInstead[] = "C:\\Windows\\SysWOW64\\qc-system-folder.exe";

// The same infected sample in the real System32 and in SysWOW64, which a redirected program
// would be shown in its place; both removed at the end.
class SystemFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    BOOL wow64 = FALSE;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    redirected_ = wow64 != FALSE;
    if (sizeof(void*) == 4) {
      ASSERT_TRUE(redirected_) << "not run in a 64-bit prefix";
    }
    const CFileSystemRedirectionOff realFolders;
    ASSERT_TRUE(testpe::WriteSampleFile(kInfected, SampleKind::kVariantA, &sample_));
    ASSERT_TRUE(testfs::WriteAll(kShownInstead, sample_.bytes));
  }
  void TearDown() override {
    const CFileSystemRedirectionOff realFolders;
    DeleteFileA(kInfected);
    DeleteFileA(kShownInstead);
  }

  // The file named is repaired; the one a redirected walk would have reached is untouched.
  void ExpectRepairedInTheFolderNamed() const {
    const CFileSystemRedirectionOff realFolders;
    std::vector<uint8_t> named, other;
    ASSERT_TRUE(testfs::ReadAll(kInfected, &named));
    ASSERT_TRUE(testfs::ReadAll(kShownInstead, &other));
    EXPECT_EQ(-1, testfs::FirstDifference(named, sample_.repaired)) << "System32 not repaired";
    EXPECT_EQ(-1, testfs::FirstDifference(other, sample_.bytes)) << "SysWOW64 changed";
  }

  // Redirection on: a redirected program reads SysWOW64's copy under the System32 name.
  void ExpectRedirectionOnAgain() const {
    std::vector<uint8_t> seen;
    ASSERT_TRUE(testfs::ReadAll(kInfected, &seen));
    EXPECT_EQ(-1, testfs::FirstDifference(seen, redirected_ ? sample_.bytes : sample_.repaired));
  }

  testpe::SampleFile sample_;
  bool redirected_ = false;
};

TEST_F(SystemFolder, TheDialogsRunRepairsTheFolderNamed) {
  scanfakes::FakeScanView view;
  std::atomic<int> stop(0);
  CScanRun run(view, stop, {RealEngines(), nullptr, nullptr});
  char target[] = "C:\\Windows\\System32";
  run.Run(target, PLATFORM_NT);

  const std::vector<scanfakes::Row> expected = {
      {kInfected, "cleaned"},
      {kInfected, "infected Win32.Quelder.A@mm"},
  };
  EXPECT_EQ(expected, view.rows) << "rows for the planted file alone";
  ExpectRepairedInTheFolderNamed();
  ExpectRedirectionOnAgain();
}

TEST_F(SystemFolder, TheConsoleProgramRepairsTheFolderNamed) {
  std::string output;
  unsigned long status = 99;
  ASSERT_TRUE(testfs::RunAndCapture(testfs::HostPath(QC_SCANNER_EXE), &output, &status, 120000,
                                    std::string("--quiet ") + kSystemFolder));
  EXPECT_EQ(1u, status) << output;
  EXPECT_NE(std::string::npos, output.find(std::string(kInfected) + ": Win32.Quelder.A@mm cleaned"))
      << output;
  ExpectRepairedInTheFolderNamed();
}

}  // namespace
