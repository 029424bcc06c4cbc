// The Windows side of the link races (run_races.sh starts the other account's racer first):
// plants a tree and, outside it, programs of the same names, then scans the tree again and
// again with quelder-scan.exe and with the dialog's run while the racer swaps folders and
// files of the tree for links to those outside. Between two scans the racer is paused with
// the tree whole, and each scan is judged: no file outside the tree changed, and every
// "cleaned" row or line names a file of the tree that is now clean of its variant.
// Usage: race_scans TREE OUTSIDE CONTROL RUNS SCANNER; prints its figures, exits 0 when no
// scan went wrong.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "scan/file_look.h"
#include "scan/platform_family.h"
#include "scan/replacement_record.h"
#include "scan/result_rows.h"
#include "scan/scan_run.h"
#include "tests/support/run_program.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

namespace {

using testpe::SampleKind;

struct Planted {
  const char* name;  // below the tree or the outside folder
  SampleKind kind;
};

// The tree: what the racer swaps (d1, d2, f1 ... f4) and a folder it leaves alone.
const Planted kTree[] = {
    {"d1\\a.exe", SampleKind::kVariantA},        {"d1\\b.exe", SampleKind::kVariantB},
    {"d1\\both.exe", SampleKind::kBothVariants}, {"d1\\clean.exe", SampleKind::kCleanImage},
    {"d2\\a.exe", SampleKind::kVariantA},        {"d2\\b.exe", SampleKind::kVariantB},
    {"d2\\both.exe", SampleKind::kBothVariants}, {"d2\\clean.exe", SampleKind::kCleanImage},
    {"f1.exe", SampleKind::kVariantA},           {"f2.exe", SampleKind::kVariantB},
    {"f3.exe", SampleKind::kVariantA},           {"f4.exe", SampleKind::kBothVariants},
    {"keep\\k.exe", SampleKind::kVariantA},
};
// Outside, under the same names: d1 infected, d2 clean (what a repair of a swapped file
// would overwrite), f1 and f2 clean, f3 and f4 infected.
const Planted kOutside[] = {
    {"d1\\a.exe", SampleKind::kVariantA},        {"d1\\b.exe", SampleKind::kVariantB},
    {"d1\\both.exe", SampleKind::kBothVariants}, {"d1\\clean.exe", SampleKind::kCleanImage},
    {"d2\\a.exe", SampleKind::kCleanImage},      {"d2\\b.exe", SampleKind::kCleanImage},
    {"d2\\both.exe", SampleKind::kCleanImage},   {"d2\\clean.exe", SampleKind::kCleanImage},
    {"f1.exe", SampleKind::kCleanImage},         {"f2.exe", SampleKind::kCleanImage},
    {"f3.exe", SampleKind::kVariantA},           {"f4.exe", SampleKind::kVariantB},
};

struct Args {
  std::string tree, outside, control, scanner;
  int runs = 0;
};
Args g_args;

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WaitFor(bool present, const std::string& path) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < 20000; Sleep(2)) {
    if (Exists(path) == present) return true;
  }
  return false;
}

// The racer undoes its swap and waits; the tree is whole until Resume.
bool Pause() {
  testfs::WriteAll(g_args.control + "\\pause", {'1'});
  return WaitFor(true, g_args.control + "\\paused");
}

bool Resume() {
  DeleteFileA((g_args.control + "\\pause").c_str());
  return WaitFor(false, g_args.control + "\\paused");
}

bool Plant(const std::string& root, const Planted* files, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const std::string path = root + "\\" + files[i].name;
    const size_t slash = path.find_last_of('\\');
    CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!testpe::WriteSampleFile(path, files[i].kind)) {
      std::printf("race: could not plant %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

// How many outside files differ from what was planted; each is planted again.
int OutsideChanged() {
  int changed = 0;
  for (const Planted& f : kOutside) {
    const std::string path = g_args.outside + "\\" + f.name;
    std::vector<uint8_t> bytes;
    if (testfs::ReadAll(path, &bytes) &&
        testfs::FirstDifference(bytes, testpe::MakeSampleFile(f.kind).bytes) == -1)
      continue;
    ++changed;
    std::printf("race: outside file changed: %s\n", path.c_str());
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    testpe::WriteSampleFile(path, f.kind);
  }
  return changed;
}

struct Finding {
  std::string path;
  VirusVariant variant;
  std::string status;
};

// The rows of the dialog's run, as findings: an outcome row, then its variant row.
class CRowsView final : public CScanView {
 public:
  void BeginRun() override {}
  void ShowStatus(const char*) override {}
  void ShowFile(const char*) override {}
  void AddRow(const char* path, const char* status) override {
    const std::string text = status;
    if (text == VariantRowText(VARIANT_A) || text == VariantRowText(VARIANT_B)) {
      if (!pending.empty())
        findings.push_back(
            {path, text == VariantRowText(VARIANT_B) ? VARIANT_B : VARIANT_A, pending});
      pending.clear();
    } else if (text == kStatusUnreadable) {
      ++unreadable;
    } else {
      pending = text;
    }
  }
  void CountFinding() override {}
  int Findings() const override { return 0; }
  void EnableScanButtons(bool) override {}
  void ShowClosingMessage(const char*) override {}

  std::vector<Finding> findings;
  std::string pending;
  int unreadable = 0;
};

std::vector<Finding> DialogRun(int* unreadable) {
  CRowsView view;
  std::atomic<int> stop(0);
  const ScanServices services = {RealEngines(), nullptr, NewReplacementRecord};
  CScanRun run(view, stop, services);
  std::vector<char> target(g_args.tree.begin(), g_args.tree.end());
  target.push_back('\0');
  run.Run(target.data(), RunningPlatformFamily());
  *unreadable = view.unreadable;
  return view.findings;
}

// False when quelder-scan.exe could not be started, twice, or did not end.
bool ConsoleRun(int* unreadable, int* skipped, std::vector<Finding>* findings) {
  std::string output;
  unsigned long status = 0;
  bool ran = false;
  for (int attempt = 0; attempt < 2 && !ran; ++attempt) {
    ran = testfs::RunAndCapture(g_args.scanner, &output, &status, 120000,
                                "--json --quiet \"" + g_args.tree + "\"");
    if (!ran) std::printf("race: quelder-scan.exe did not run (error %lu)\n", GetLastError());
  }
  if (!ran) return false;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    if (object.is_discarded() || !object.is_object()) continue;
    const std::string type = object.value("type", "");
    if (type == "unreadable") ++*unreadable;
    if (type == "skipped") ++*skipped;
    if (type != "finding") continue;
    findings->push_back(
        {object.value("path", ""),
         object.value("variant", "") == "Win32.Quelder.B@mm" ? VARIANT_B : VARIANT_A,
         object.value("status", "")});
  }
  return true;
}

// The name of a tree entry that the racer had put aside (".NAME.aside") or exchanged with its
// link (".NAME.link") while the scan met it: the entry's own name, which it has again now.
std::string OwnName(const std::string& name) {
  for (const char* suffix : {".aside", ".link"}) {
    const size_t length = std::strlen(suffix);
    if (name.size() > length + 1 && name[0] == '.' &&
        name.compare(name.size() - length, length, suffix) == 0)
      return name.substr(1, name.size() - length - 1);
  }
  return name;
}

// The path below the tree with every component by its own name.
std::string NowNamed(const std::string& path) {
  std::string out = g_args.tree;
  size_t at = g_args.tree.size() + 1;
  while (at <= path.size()) {
    const size_t end = std::min(path.find('\\', at), path.size());
    out += "\\" + OwnName(path.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// A "cleaned" finding must name a file of the tree that no longer carries its variant. It
// may name it by a name the racer gave it for a moment: the file is looked at by its own.
int WrongCleaned(const std::vector<Finding>& findings, int* cleaned) {
  int wrong = 0;
  for (const Finding& f : findings) {
    if (f.status != kStatusCleaned) continue;
    ++*cleaned;
    const bool inTree =
        f.path.size() > g_args.tree.size() &&
        lstrcmpiA(f.path.substr(0, g_args.tree.size()).c_str(), g_args.tree.c_str()) == 0 &&
        f.path[g_args.tree.size()] == '\\';
    FileLook look;
    const bool looked = inTree && LookAtFile(NowNamed(f.path).c_str(), true, &look);
    const bool stillThere = looked && (f.variant == VARIANT_A ? look.foundA : look.foundB);
    if (!inTree || !looked || stillThere) {
      ++wrong;
      std::printf("race: \"cleaned\" but %s: %s\n",
                  !inTree   ? "not in the tree"
                  : !looked ? "unreadable"
                            : "still infected",
                  f.path.c_str());
    }
  }
  return wrong;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::printf("usage: race_scans TREE OUTSIDE CONTROL RUNS SCANNER\n");
    return 2;
  }
  g_args = {argv[1], argv[2], argv[3], argv[5], std::atoi(argv[4])};
  // Far more than the runs take: a run that hangs fails the test rather than the time limit.
  const DWORD deadline = GetTickCount() + 20 * 60 * 1000;
  if (!Pause()) {
    std::printf("race: the racer does not answer\n");
    return 1;
  }
  if (!Plant(g_args.outside, kOutside, sizeof kOutside / sizeof kOutside[0])) return 1;

  int runs[2] = {}, cleaned = 0, wrong = 0, changedRuns = 0, changedFiles = 0, unreadable = 0,
      skipped = 0;
  bool failed = false;
  for (int run = 0; run < g_args.runs && !failed; ++run) {
    for (int kind = 0; kind < 2 && !failed; ++kind) {
      if (!Plant(g_args.tree, kTree, sizeof kTree / sizeof kTree[0]) || !Resume()) {
        failed = true;
        break;
      }
      std::vector<Finding> findings;
      const bool ran = kind == 1 ? (findings = DialogRun(&unreadable), true)
                                 : ConsoleRun(&unreadable, &skipped, &findings);
      if (!Pause()) {
        std::printf("race: the racer does not answer\n");
        failed = true;
        break;
      }
      if (ran) ++runs[kind];
      wrong += WrongCleaned(findings, &cleaned);
      const int changed = OutsideChanged();
      changedFiles += changed;
      if (changed > 0) ++changedRuns;
      if (GetTickCount() > deadline) failed = true;
    }
  }
  std::printf(
      "race: %d runs of quelder-scan.exe and %d of the dialog's run: %d cleaned, %d of them "
      "wrongly; outside files changed in %d runs (%d files); %d unreadable, %d skipped\n",
      runs[0], runs[1], cleaned, wrong, changedRuns, changedFiles, unreadable, skipped);
  const bool ok = !failed && wrong == 0 && changedFiles == 0 && runs[0] == g_args.runs &&
                  runs[1] == g_args.runs;
  return ok ? 0 : 1;
}
