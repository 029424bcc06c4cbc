// --all-drives in a prefix whose only drives are C: and D: (all_drives.sh makes it): every
// fixed drive is an operand, nothing else is, and PATH may be left out; a link is reported
// and not entered, so nothing is examined twice and no loop holds the walk.
#include <windows.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/sample_files.h"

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

TEST(AllDrives, ThePrefixHasOnlyCAndDAsFixedDrives) {
  std::string fixed;
  const DWORD drives = GetLogicalDrives();
  for (int letter = 0; letter < 26; ++letter) {
    if ((drives & (1u << letter)) == 0) continue;
    const std::string root = std::string(1, static_cast<char>('A' + letter)) + ":\\";
    const UINT type = GetDriveTypeA(root.c_str());
    std::printf("drive %s %s\n", root.c_str(), DriveTypeName(type));
    if (type == DRIVE_FIXED) fixed += root[0];
  }
  EXPECT_EQ("CD", fixed);
}

TEST(AllDrives, EveryFixedDriveIsScannedAndNothingElse) {
  const std::string planted[] = {"C:\\qcdrives\\variant A.exe", "D:\\qcdrives\\variant B.exe"};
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
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(object.is_discarded()) << line;
    if (object["type"] == "summary") summary = object;
    if (!object.contains("path")) continue;
    const std::string path = object["path"];
    drives.insert(path.empty() ? '?' : path[0]);
    if (object["type"] == "finding") {
      found.insert(path);
      ++findings;
    }
    if (object["type"] == "skipped" && object["reason"] == "link") links.insert(path);
  }
  EXPECT_EQ((std::set<std::string>{planted[0], planted[1]}), found);
  EXPECT_EQ(2, findings) << "each file once: no link entered";
  EXPECT_EQ(1u, links.count("C:\\qclink")) << output;
  EXPECT_EQ(1u, links.count("C:\\qcdrives\\up")) << output;
  EXPECT_EQ((std::set<char>{'C', 'D'}), drives) << "every path on C: or D:";
  ASSERT_TRUE(summary.is_object()) << output;
  EXPECT_GT(summary["files"].get<int>(), 2) << "all of C: was walked";
}

}  // namespace
