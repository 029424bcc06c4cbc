// Link launching against the shell and the registry of the test prefix. The tests register a
// recorder program as the open command of ".htm" files, so that a launch that falls back to
// the association leaves its command line in a file; everything set is restored afterwards.
#include "app/hyperlink/link_launch.h"

#include <windows.h>
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/win_app.h"
#include "tests/app/dialogs/window_driver.h"

// The application object gives the report its caption: this program's name.
CWinApp theApp;

namespace {

const char kTestClass[] = "QcTest.LinkClass";
const char kTestKey[] = "Software\\QcTest.LinkLaunch";
// A scheme that no prefix knows, so the shell cannot open it and the association is used.
const char kUnknownTarget[] = "qctest-unknown:page";

std::string BesideThisProgram(const char* name) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s = path;
  return s.substr(0, s.find_last_of('\\') + 1) + name;
}

// The tests run as a user who may not write the build folder; the record goes to the temp
// folder.
std::string InTempFolder(const char* name) {
  char dir[MAX_PATH];
  DWORD n = GetTempPathA(MAX_PATH, dir);
  return std::string(dir, n > 0 && n < MAX_PATH ? n : 0) + name;
}

void SetDefaultValue(HKEY root, const std::string& key, const std::string& value) {
  HKEY k;
  ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr));
  ASSERT_EQ(ERROR_SUCCESS,
            RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           DWORD(value.size() + 1)));
  RegCloseKey(k);
}

// Reads the file that the recorder writes, waiting until it is complete.
std::string WaitForRecord(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      char buf[2048];
      size_t n = std::fread(buf, 1, sizeof buf - 1, f);
      std::fclose(f);
      std::string s(buf, n);
      if (!s.empty() && s.back() == '\n') return s.substr(0, s.size() - 1);
    }
    Sleep(20);
  }
  return "(no record)";
}

class LinkLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder_ = BesideThisProgram("qc_record_command_line.exe");
    record_ = InTempFolder("link_launch_record.txt");
    DeleteFileA(record_.c_str());
    SetEnvironmentVariableA("QC_RECORD_FILE", record_.c_str());
    savedHtm_ = ReadDefault(".htm", &hadHtm_);
  }
  void TearDown() override {
    if (hadHtm_) {
      SetDefaultValue(HKEY_CLASSES_ROOT, ".htm", savedHtm_);
    } else {
      SHDeleteKeyA(HKEY_CLASSES_ROOT, ".htm");
    }
    SHDeleteKeyA(HKEY_CLASSES_ROOT, kTestClass);
    SHDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
    DeleteFileA(record_.c_str());
  }

  static std::string ReadDefault(const char* key, bool* present) {
    char value[MAX_PATH] = "";
    *present = ReadKeyDefaultValue(HKEY_CLASSES_ROOT, key, value) == ERROR_SUCCESS;
    return value;
  }

  void RegisterOpenCommand(const std::string& command) {
    SetDefaultValue(HKEY_CLASSES_ROOT, ".htm", kTestClass);
    SetDefaultValue(HKEY_CLASSES_ROOT, std::string(kTestClass) + "\\shell\\open\\command", command);
  }

  std::string recorder_, record_, savedHtm_;
  bool hadHtm_ = false;
};

struct FallbackCase {
  const char* openCommand;  // "@" stands for the recorder's path
  const char* recorded;     // the command line the recorder saw, "@" as above
};

std::string Expand(const char* pattern, const std::string& recorder) {
  std::string s;
  for (const char* p = pattern; *p; ++p) s += *p == '@' ? recorder : std::string(1, *p);
  return s;
}

TEST_F(LinkLaunch, FallsBackToTheHtmOpenCommand) {
  // Columns: the open command registered for ".htm", the command line that runs.
  const FallbackCase cases[] = {
      {"\"@\" \"%1\"", "\"@\"  qctest-unknown:page"},
      {"@ %1 -nohome -new", "@  qctest-unknown:page"},
      {"\"@\" -new", "\"@\" -new qctest-unknown:page"},
  };
  for (const FallbackCase& c : cases) {
    DeleteFileA(record_.c_str());
    RegisterOpenCommand(Expand(c.openCommand, recorder_));
    int result = LaunchLink(kUnknownTarget, SW_SHOW);
    EXPECT_GT(result, 32) << c.openCommand;
    EXPECT_EQ(Expand(c.recorded, recorder_), WaitForRecord(record_)) << c.openCommand;
  }
}

TEST_F(LinkLaunch, OpensWithTheShellFirst) {
  // The shell can run a program itself; the association is then not read.
  RegisterOpenCommand("\"" + recorder_ + "\" -association \"%1\"");
  EXPECT_GT(LaunchLink(recorder_.c_str(), SW_SHOW), 32);
  std::string record = WaitForRecord(record_);
  EXPECT_NE(std::string::npos, record.find("qc_record_command_line")) << record;
  EXPECT_EQ(std::string::npos, record.find("-association")) << record;
}

TEST_F(LinkLaunch, ReturnsTheShellsCodeWithoutAnOpenCommand) {
  int shell =
      int(INT_PTR(ShellExecuteA(nullptr, "open", kUnknownTarget, nullptr, nullptr, SW_SHOW)));
  ASSERT_LE(shell, 32);
  // A class without an open command, an empty class name, and a class whose command is empty.
  SetDefaultValue(HKEY_CLASSES_ROOT, ".htm", kTestClass);
  EXPECT_EQ(shell, LaunchLink(kUnknownTarget, SW_SHOW));
  SetDefaultValue(HKEY_CLASSES_ROOT, ".htm", "");
  EXPECT_EQ(shell, LaunchLink(kUnknownTarget, SW_SHOW));
  RegisterOpenCommand("");
  EXPECT_EQ(shell, LaunchLink(kUnknownTarget, SW_SHOW));
  // A command so long that the command line would not fit is not run.
  RegisterOpenCommand("\"" + recorder_ + "\" " + std::string(500 - recorder_.size(), 'x'));
  EXPECT_EQ(shell, LaunchLink(kUnknownTarget, SW_SHOW));
  Sleep(200);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(record_.c_str())) << "nothing ran";
}

TEST_F(LinkLaunch, ReturnsTheCodeOfARunThatFails) {
  RegisterOpenCommand("C:\\no\\such\\browser.exe \"%1\"");
  int result = LaunchLink(kUnknownTarget, SW_SHOW);
  EXPECT_LE(result, 32);
  EXPECT_TRUE(result == ERROR_FILE_NOT_FOUND || result == ERROR_PATH_NOT_FOUND) << result;
}

TEST_F(LinkLaunch, ReadKeyDefaultValueCopiesOnlyDefinedText) {
  char value[MAX_PATH];
  std::strcpy(value, "untouched");
  // A missing key: its status, and the output stays as it was.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND,
            ReadKeyDefaultValue(HKEY_CURRENT_USER, "Software\\QcTest.NoSuchKey", value));
  EXPECT_STREQ("untouched", value);

  std::string key = kTestKey;
  SetDefaultValue(HKEY_CURRENT_USER, key + "\\set", "the value");
  EXPECT_EQ(ERROR_SUCCESS, ReadKeyDefaultValue(HKEY_CURRENT_USER, (key + "\\set").c_str(), value));
  EXPECT_STREQ("the value", value);

  // 259 characters fit; 300 do not and give a failure, never a partial or undefined text.
  SetDefaultValue(HKEY_CURRENT_USER, key + "\\full", std::string(259, 'f'));
  EXPECT_EQ(ERROR_SUCCESS, ReadKeyDefaultValue(HKEY_CURRENT_USER, (key + "\\full").c_str(), value));
  EXPECT_EQ(std::string(259, 'f'), value);
  std::strcpy(value, "untouched");
  SetDefaultValue(HKEY_CURRENT_USER, key + "\\long", std::string(300, 'l'));
  EXPECT_NE(ERROR_SUCCESS, ReadKeyDefaultValue(HKEY_CURRENT_USER, (key + "\\long").c_str(), value));
  EXPECT_STREQ("untouched", value);

  // A key whose default value was never set: no text is made up.
  HKEY k;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, (key + "\\unset").c_str(), 0, nullptr,
                                           0, KEY_SET_VALUE, nullptr, &k, nullptr));
  RegCloseKey(k);
  LONG status = ReadKeyDefaultValue(HKEY_CURRENT_USER, (key + "\\unset").c_str(), value);
  if (status == ERROR_SUCCESS) {
    EXPECT_STREQ("", value);
  } else {
    EXPECT_STREQ("untouched", value);
  }
}

TEST(ReportLaunchError, ShowsTheReasonUnderTheApplicationsTitle) {
  std::string text;
  UINT icon = 0;
  WindowDriver driver("link_launch_test", [&](HWND box) {
    text = WindowDriver::MessageText(box);
    icon = GetDlgItem(box, IDOK) != nullptr ? 1 : 0;
    WindowDriver::Press(box, IDOK);
  });
  ReportLaunchError(32);
  ASSERT_TRUE(driver.Wait()) << "no message box captioned with the program's title";
  EXPECT_EQ("Can't open link:\n\nThe specified dynamic-link library was not found.", text);
  EXPECT_EQ(1u, icon) << "the box has an OK button";
}

}  // namespace
