// The demo's user: makes a folder of inert samples, then, in the program that is already
// running, chooses that folder in the folder browser, scans it and answers the closing
// message, leaving the rows on show. Prints the rows; exits with 0 when every step happened,
// the tool is still running and its list could be read.
// Usage: qc_demo_user FOLDER
#include <cstdio>
#include <string>
#include <vector>

#include "tests/app/as_user/sample_folder.h"
#include "tests/app/as_user/tool_user.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qc_demo_user FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  if (!asuser::MakeSampleFolder(folder, nullptr)) {
    std::fprintf(stderr, "demo: could not write the samples into %s\n", folder.c_str());
    return 1;
  }
  std::printf("samples written to %s\n", folder.c_str());

  asuser::ToolUser user;
  if (!user.Attach(600000)) {
    std::fprintf(stderr, "demo: the tool's main dialog did not appear\n");
    return 1;
  }
  std::string error;
  if (!user.SelectTarget(folder, &error)) {
    std::fprintf(stderr, "demo: %s\n", error.c_str());
    return 1;
  }
  if (!user.Press(IDOK)) {
    std::fprintf(stderr, "demo: could not click Scan\n");
    return 1;
  }
  HWND box = user.WaitForInformationBox(300000);
  if (box == nullptr) {
    std::fprintf(stderr, "demo: the scan did not end with its message\n");
    return 1;
  }
  std::printf("the tool says: %s\n", asuser::ToolUser::BoxText(box).c_str());
  if (!user.Answer(box, IDOK)) {
    std::fprintf(stderr, "demo: could not answer the closing message\n");
    return 1;
  }
  // The shell that the scan restarted may have opened a window over the tool's.
  const bool gone = user.WaitForEnd(1000);
  if (!gone && !user.Raise()) std::fprintf(stderr, "demo: could not bring the tool to the front\n");
  const std::vector<asuser::Row> rows = gone ? std::vector<asuser::Row>() : user.Rows();
  for (const asuser::Row& r : rows) {
    std::printf("  %-60s %s\n", r.file.c_str(), r.status.c_str());
  }
  std::fflush(stdout);
  // The tool stays open after its scan, with its rows on show.
  if (gone || user.WaitForEnd(0)) {
    std::fprintf(stderr, "demo: the tool is gone after its scan\n");
    return 1;
  }
  if (rows.empty()) {
    std::fprintf(stderr, "demo: no rows could be read from the tool's list\n");
    return 1;
  }
  return 0;
}
