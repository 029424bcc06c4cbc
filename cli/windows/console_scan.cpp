#include "cli/windows/console_scan.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/bytes_read.h"
#include "cli/exit_status.h"
#include "cli/outcome_report.h"
#include "cli/reporter.h"
#include "cli/scan_totals.h"
#include "cli/skip_reasons.h"
#include "cli/windows/console_examiner.h"
#include "cli/windows/console_output.h"
#include "cli/windows/console_progress.h"
#include "cli/windows/console_stop.h"
#include "cli/windows/console_text.h"
#include "cli/windows/fixed_drives.h"
#include "platform/nt/nt_engine_file.h"
#include "platform/nt/nt_folder.h"
#include "platform/nt/nt_open.h"
#include "scan/directory_walk.h"
#include "scan/platform_family.h"
#include "scan/replacement_record.h"
#include "shell/shell_restart.h"

namespace {

// The full path of an operand, without a trailing backslash unless it is a drive root; empty
// when the system cannot make one.
std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  char* name = nullptr;
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, &name);
  if (length == 0 || length >= sizeof full) return std::string();
  std::string result(full, length);
  if (result.size() > 3 && result.back() == '\\') result.pop_back();
  return result;
}

bool IsDriveRoot(const std::string& path) {
  return path.size() == 3 && path[1] == ':' && path[2] == '\\';
}

// Whether `path` lies below `folder` (compared as the file system does, ignoring case).
bool IsBelow(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.size() <= folder.size() || path[folder.size()] != '\\') return false;
  return lstrcmpiA(path.substr(0, folder.size()).c_str(), folder.c_str()) == 0;
}

class CSeconds {
 public:
  CSeconds() : m_fine(QueryPerformanceFrequency(&m_frequency) && m_frequency.QuadPart > 0) {
    if (m_fine) QueryPerformanceCounter(&m_start);
    m_startTicks = GetTickCount();
  }
  double Elapsed() const {
    if (!m_fine) return static_cast<double>(GetTickCount() - m_startTicks) / 1000.0;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - m_start.QuadPart) /
           static_cast<double>(m_frequency.QuadPart);
  }

 private:
  LARGE_INTEGER m_frequency = {};
  LARGE_INTEGER m_start = {};
  DWORD m_startTicks = 0;
  bool m_fine;
};

class CConsoleScan : private CWalkVisitor {
 public:
  CConsoleScan(const ScanOptions& options, CReporter* reporter)
      : m_options(options), m_reporter(reporter) {
    m_settings.repair = options.repair;
    m_settings.backupDir = options.backupDir.empty() ? std::string() : FullPath(options.backupDir);
  }

  const ScanTotals& totals() const { return m_totals; }

  void Run(bool showProgress) {
    if (m_options.restartShell) RestartShell();
    m_platform = RunningPlatformFamily();
    std::unique_ptr<CReplacementRecord> record(NewReplacementRecord(m_platform));
    m_settings.record = record.get();
    if (showProgress) m_progress.reset(new CConsoleProgress(m_reporter, &m_totals));
    std::vector<std::string> operands;
    if (m_options.allDrives) operands = FixedDriveRoots();
    operands.insert(operands.end(), m_options.paths.begin(), m_options.paths.end());
    for (const std::string& operand : operands) {
      if (Stopped()) break;
      Scan(operand);
    }
    m_progress.reset();
  }

 private:
  bool Stopped() const { return ConsoleStopFlag().load() != 0; }

  void Scan(const std::string& operand) {
    const std::string full = FullPath(operand);
    const DWORD attributes =
        full.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      ++m_totals.unreadable;
      m_reporter->Unreadable(full.empty() ? operand : full, "file");
      return;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      const size_t name = full.find_last_of('\\');
      m_base = name == std::string::npos ? std::string() : full.substr(0, name);
      m_drive.clear();
      return ScanOneFile(full);
    }
    // Below a drive root the backup keeps the drive's letter: "C\WINDOWS\...".
    m_drive = IsDriveRoot(full) ? std::string(1, full[0]) + "\\" : std::string();
    m_base = IsDriveRoot(full) ? full.substr(0, 2) : full;
    std::vector<char> path(full.begin(), full.end());
    path.push_back('\0');
    WalkDirectory(path.data(), ConsoleStopFlag(), *this, m_platform);
  }

  // A file given as an operand: on the NT family opened relative to its folder, as the walk
  // opens files, so that the file examined is the one repaired.
  void ScanOneFile(const std::string& full) {
    if (m_platform != PLATFORM_NT) {
      CPathEngineFile file(full.c_str());
      return OnFile(file);
    }
    const size_t slash = full.find_last_of('\\');
    std::wstring folderPath, name;
    std::unique_ptr<CNtFolder> folder;
    if (slash == std::string::npos ||
        !WideOfAnsi(full.substr(0, slash == 2 ? 3 : slash).c_str(), &folderPath) ||
        !WideOfAnsi(full.c_str() + slash + 1, &name) ||
        CNtFolder::OpenPath(folderPath, &folder) != CNtFolder::kOpened) {
      ++m_totals.unreadable;
      m_reporter->Unreadable(full, "file");
      return;
    }
    CNtEngineFile file(*folder, name, nullptr, full);
    OnFile(file);
  }

  void OnFile(CEngineFile& examined) override {
    if (Stopped()) return;
    const std::string file(examined.Path());
    if (IsBelow(file, m_settings.backupDir)) {
      // The backups are infected copies kept on purpose: never scanned, said once.
      if (!m_backupSkipped) {
        m_backupSkipped = true;
        ++m_totals.skipped;
        m_reporter->Skipped(m_settings.backupDir, kSkippedExcluded);
      }
      return;
    }
    if (m_progress) m_progress->AtFile(file);
    const std::string relative = m_drive + file.substr(std::min(file.size(), m_base.size() + 1));
    ReportOutcome(file, ExamineConsoleFile(examined, relative, m_settings), &m_totals, m_reporter);
  }

  void OnLinkSkipped(const char* path) override {
    ++m_totals.skipped;
    m_reporter->Skipped(path, kSkippedFolderLink);
  }

  void OnSwapped(const char* path) override {
    // Renamed or swapped while the walk ran: not examined, which the run says.
    ++m_totals.unreadable;
    m_reporter->Unreadable(path, "file");
  }

  void OnPathTooLong(const char* path) override {
    // Not examined, as the dialog's row "unable to read file" says.
    ++m_totals.unreadable;
    m_reporter->Unreadable(path, "file");
  }

  void OnFolderUnreadable(const char* path) override {
    // Its files were not examined: an error, as on Linux.
    ++m_totals.unreadable;
    m_reporter->Unreadable(path, "folder");
  }

  const ScanOptions& m_options;
  CReporter* m_reporter;
  ConsoleSettings m_settings;
  ScanTotals m_totals;
  std::unique_ptr<CConsoleProgress> m_progress;
  std::string m_base;   // the operand's folder, which relative paths start below
  std::string m_drive;  // "C\" below a drive root, else empty
  bool m_backupSkipped = false;
  short m_platform = PLATFORM_OTHER;
};

}  // namespace

int RunConsoleScan(const ScanOptions& options, FILE* out, FILE* err) {
  CReporter reporter(out, err, options.json, ConsolePathForms(), PutConsoleText);
  CConsoleScan scan(options, &reporter);
  uint64_t readBefore = 0;
  const bool readKnown = ProcessBytesRead(&readBefore);
  const CSeconds clock;
  scan.Run(!options.quiet && IsConsole(GetStdHandle(STD_ERROR_HANDLE)));
  ScanSummary summary;
  summary.elapsedSeconds = clock.Elapsed();
  uint64_t readAfter = 0;
  summary.bytesReadKnown = readKnown && ProcessBytesRead(&readAfter) && readAfter >= readBefore;
  if (summary.bytesReadKnown) summary.bytesRead = readAfter - readBefore;
  summary.interrupted = ConsoleStopFlag().load() != 0;
  // Ctrl-C and Ctrl-Break give the status of an interrupt signal, as a shell gives it.
  constexpr int kInterruptSignal = 2;
  summary.exitStatus = ExitStatusOf(scan.totals(), summary.interrupted ? kInterruptSignal : 0);
  reporter.Summary(scan.totals(), summary);
  return summary.exitStatus;
}
