// --all-drives in a prefix whose only drives are C: and D: (all_drives.sh makes it): every
// fixed drive is an operand, nothing else is, and PATH may be left out; a link is reported
// and not entered, so nothing is examined twice and no loop holds the walk.
#include <windows.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

namespace {

using testpe::SampleKind;

const char* DriveTypeName(UINT type) {
  switch (type) {
    case DRIVE_FIXED:
      return "fixed";
    case DRIVE_REMOVABLE:
      return "removable";
    case DRIVE_REMOTE:
      return "network";
    case DRIVE_CDROM:
      return "CD";
    case DRIVE_RAMDISK:
      return "RAM disk";
    default:
      return "unknown";
  }
}

// Bit 0 of the drive mask stands for A:, so C: and D: are bits 2 and 3. The expected "CD" is these
// two letters joined in drive order, not the "CD" that DriveTypeName prints for an optical drive.
TEST(AllDrives, ThePrefixHasOnlyCAndDAsFixedDrives) {
  std::string fixed;
  const DWORD drives = GetLogicalDrives();
  for (int letter = 0; letter < 26; ++letter) {
    if ((drives & (1u << letter)) == 0) continue;
    // GetDriveTypeA wants a root path with its trailing backslash, such as "C:\".
    const std::string root = std::string(1, static_cast<char>('A' + letter)) + ":\\";
    const UINT type = GetDriveTypeA(root.c_str());
    std::printf("drive %s %s\n", root.c_str(), DriveTypeName(type));
    if (type == DRIVE_FIXED) fixed += root[0];
  }
  EXPECT_EQ("CD", fixed);
}

TEST(AllDrives, EveryFixedDriveIsScannedAndNothingElse) {
  const std::string planted[] = {"C:\\qcdrives\\variant A.exe", "D:\\qcdrives\\variant B.exe"};
  // The results are not checked because the folders may already exist; a folder that is really
  // missing makes the asserted WriteSampleFile below fail.
  CreateDirectoryA("C:\\qcdrives", nullptr);
  CreateDirectoryA("D:\\qcdrives", nullptr);
  ASSERT_TRUE(testpe::WriteSampleFile(planted[0], SampleKind::kVariantA));
  ASSERT_TRUE(testpe::WriteSampleFile(planted[1], SampleKind::kVariantB));

  std::string output;
  unsigned long status = 99;
  ASSERT_TRUE(testfs::RunAndCapture("C:\\qctools\\quelder-scan.exe", &output, &status, 180000,
                                    "--all-drives --no-repair --json --quiet"));
  EXPECT_EQ(1u, status) << output;
  std::set<std::string> found;
  int findings = 0;
  std::set<std::string> links;
  std::set<char> drives;
  std::istringstream lines(output);
  std::string line;
  nlohmann::json summary;
  while (std::getline(lines, line)) {
    // getline cuts at the line feed only, so a line ended by CR LF still carries its CR here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // With exceptions turned off, a bad line gives a discarded value instead of a throw, so the
    // assertion can show the line.
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(object.is_discarded()) << line;
    // Stays null when no summary line comes, which the is_object assertion below catches before a
    // field is read.
    if (object["type"] == "summary") summary = object;
    if (!object.contains("path")) continue;
    const std::string path = object["path"];
    // An empty path is entered as '?', so it breaks the comparison with C and D instead of passing
    // unnoticed.
    drives.insert(path.empty() ? '?' : path[0]);
    if (object["type"] == "finding") {
      found.insert(path);
      // Counted beside the set, because a set hides repeats: a sample reached a second time
      // through a link would leave two paths in found but make this count 3.
      ++findings;
    }
    if (object["type"] == "skipped" && object["reason"] == "link") links.insert(path);
  }
  EXPECT_EQ((std::set<std::string>{planted[0], planted[1]}), found);
  EXPECT_EQ(2, findings) << "each file once: no link entered";
  // The test makes neither of these two links itself, so they must be in place before it runs.
  EXPECT_EQ(1u, links.count("C:\\qclink")) << output;
  EXPECT_EQ(1u, links.count("C:\\qcdrives\\up")) << output;
  EXPECT_EQ((std::set<char>{'C', 'D'}), drives) << "every path on C: or D:";
  ASSERT_TRUE(summary.is_object()) << output;
  EXPECT_GT(summary["files"].get<int>(), 2) << "all of C: was walked";
}

// The objects of quelder-scan's JSON lines; a line that is no JSON fails the test.
std::vector<nlohmann::json> JsonObjects(const std::string& output) {
  std::vector<nlohmann::json> objects;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    // An EXPECT, since an ASSERT cannot be used in a function that returns a value. The bad line
    // is left out of the result and the lines after it are still read.
    EXPECT_FALSE(object.is_discarded()) << line;
    if (!object.is_discarded()) objects.push_back(object);
  }
  return objects;
}

// Holds a file open, without sharing it, while it lives: as Windows holds its paging file
// and its registry hives.
class CHeldOpen {
 public:
  // Share mode 0 makes other opens for reading or writing fail while this handle is open.
  // OPEN_ALWAYS creates the file empty when it is missing, so a test need not plant it first.
  explicit CHeldOpen(const std::string& path)
      : m_handle(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0,
                             nullptr)) {}
  ~CHeldOpen() {
    if (held()) CloseHandle(m_handle);
  }
  CHeldOpen(const CHeldOpen&) = delete;
  CHeldOpen& operator=(const CHeldOpen&) = delete;
  bool held() const { return m_handle != INVALID_HANDLE_VALUE; }

 private:
  HANDLE m_handle;
};

// The run of a fleet's start-up script: its report written to a file on a scanned drive, the
// files a system holds so that nobody reads them beside it, and a drive left out. Nothing
// there calls for someone to look: the status is 1 (a file was found), not 2.
TEST(AllDrives, HeldSystemFilesTheReportAndAnExcludedDriveLeaveTheStatusAlone) {
  CreateDirectoryA("C:\\qcdrives", nullptr);
  CreateDirectoryA("D:\\qcdrives", nullptr);
  CreateDirectoryA("C:\\qcheld", nullptr);
  CreateDirectoryA("C:\\qcreports", nullptr);
  ASSERT_TRUE(testpe::WriteSampleFile("C:\\qcdrives\\variant A.exe", SampleKind::kVariantA));
  ASSERT_TRUE(testpe::WriteSampleFile("D:\\qcdrives\\variant B.exe", SampleKind::kVariantB));
  const std::string held[] = {"C:\\qcheld\\pagefile.sys", "C:\\qcheld\\NTUSER.DAT"};
  // Both holders live until the test returns, so the files stay locked through the whole scan.
  const CHeldOpen paging(held[0]);
  const CHeldOpen hive(held[1]);
  ASSERT_TRUE(paging.held() && hive.held());

  const std::string report = "C:\\qcreports\\report.jsonl";
  // The TRUE makes the report's handle inheritable, which lets the scanner process write to it as
  // its output.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  // Unlike the held files, the report is shared for reading and writing, so its expected reason is
  // "output file" and not "in use".
  HANDLE output = CreateFileA(report.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inherit, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, output);
  void* process = nullptr;
  void* thread = nullptr;
  const bool started = testfs::StartWithHandles(
      "C:\\qctools\\quelder-scan.exe", "--all-drives --no-repair --json --quiet --exclude D:\\",
      nullptr, output, &process, &thread);
  // The scanner has its own inherited handle by now, so this one can go. Closing it before the
  // assertion also covers a failed start.
  CloseHandle(output);
  ASSERT_TRUE(started);
  const bool ended = WaitForSingleObject(process, 180000) == WAIT_OBJECT_0;
  DWORD status = 99;
  // A scanner still running after the three minutes is ended here, and the assertion on ended
  // waits until both handles are closed, so a timeout leaks neither.
  if (!ended) TerminateProcess(process, 99);
  GetExitCodeProcess(process, &status);
  CloseHandle(thread);
  CloseHandle(process);
  ASSERT_TRUE(ended);

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(testfs::ReadAll(report, &bytes));
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(1u, status) << text;
  std::set<std::string> inUse, own, excluded, found;
  std::set<char> drives;
  for (const nlohmann::json& object : JsonObjects(text)) {
    if (!object.contains("path")) continue;
    const std::string path = object["path"];
    drives.insert(path.empty() ? '?' : path[0]);
    if (object["type"] == "finding") found.insert(path);
    if (object["type"] != "skipped") continue;
    if (object["reason"] == "in use") inUse.insert(path);
    if (object["reason"] == "output file") own.insert(path);
    if (object["reason"] == "excluded") excluded.insert(path);
  }
  EXPECT_EQ((std::set<std::string>{held[0], held[1]}), inUse) << text;
  EXPECT_EQ((std::set<std::string>{report}), own) << text;
  EXPECT_EQ((std::set<std::string>{"D:\\"}), excluded) << text;
  // The variant B sample planted on D: must be absent, which shows that the exclusion kept the
  // walk out of that drive.
  EXPECT_EQ((std::set<std::string>{"C:\\qcdrives\\variant A.exe"}), found) << text;
  EXPECT_EQ((std::set<char>{'C', 'D'}), drives) << "D: named once, as excluded";
  const nlohmann::json summary = JsonObjects(text).back();
  EXPECT_EQ(2, summary["in_use"]) << text;
  // Neither pagefile.sys nor NTUSER.DAT has a program's extension, so both count as in use but not
  // as programs. One program among them would turn the exit status from 1 into 2.
  EXPECT_EQ(0, summary["in_use_programs"]) << text;
  EXPECT_EQ(0, summary["errors"]) << text;
}

}  // namespace
