#include "cli/windows/console_scan.h"

#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cli/bytes_read.h"
#include "cli/exit_status.h"
#include "cli/outcome_report.h"
#include "cli/reporter.h"
#include "cli/scan_totals.h"
#include "cli/skip_reasons.h"
#include "cli/windows/backup_name.h"
#include "cli/windows/console_examiner.h"
#include "cli/windows/console_output.h"
#include "cli/windows/console_progress.h"
#include "cli/windows/console_stop.h"
#include "cli/windows/console_text.h"
#include "cli/windows/excluded_paths_win.h"
#include "cli/windows/fixed_drives.h"
#include "cli/windows/full_path.h"
#include "platform/file_system_redirection.h"
#include "platform/nt/nt_engine_file.h"
#include "platform/nt/nt_folder.h"
#include "platform/nt/nt_open.h"
#include "scan/directory_walk.h"
#include "scan/platform_family.h"
#include "scan/replacement_record.h"
#include "shell/shell_restart.h"

namespace {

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

// A system error as the lines give it: an operand that is not there in plain words.
std::string ErrorText(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return kNoSuchPath;
    default:
      return "cannot be reached (system error " + std::to_string(error) + ")";
  }
}

class CConsoleScan : private CWalkVisitor {
 public:
  CConsoleScan(const ScanOptions& options, CReporter* reporter)
      : m_options(options), m_reporter(reporter) {
    m_settings.repair = options.repair;
    m_settings.backupDir = options.backupDir.empty() ? std::string() : FullPath(options.backupDir);
    m_settings.outputs = OwnOutputFiles();
    for (const std::string& path : options.excludes) m_excluded.Add(path, kSkippedExcluded);
    if (!options.backupDir.empty()) m_excluded.Add(options.backupDir, kSkippedBackupFolder);
  }

  const ScanTotals& totals() const { return m_totals; }

  void Run(bool showProgress) {
    // No file is touched when the backups asked for cannot be made.
    if (!m_options.backupDir.empty() && !MakeBackupFolder()) return;
    if (m_options.restartShell) RestartShell();
    m_platform = RunningPlatformFamily();
    std::unique_ptr<CReplacementRecord> record(NewReplacementRecord(m_platform));
    m_settings.record = record.get();
    if (showProgress) m_progress.reset(new CConsoleProgress(m_reporter, &m_totals));
    std::vector<std::string> operands;
    if (m_options.allDrives) operands = FixedDriveRoots();
    operands.insert(operands.end(), m_options.paths.begin(), m_options.paths.end());
    {
      // The walk, the checks, the backups and the repairs reach the files named, also where a
      // 32-bit program would be shown others (SysWOW64 for System32 on 64-bit Windows).
      const CFileSystemRedirectionOff namedFiles;
      for (const std::string& operand : operands) {
        if (Stopped()) break;
        Scan(operand);
      }
    }
    m_progress.reset();
  }

 private:
  bool Stopped() const { return ConsoleStopFlag().load() != 0; }

  void Error(const std::string& path, const std::string& message) {
    ++m_totals.errors;
    m_reporter->Error(path, message);
  }

  // The --backup folder and the folders above it, made where missing (not the root of its
  // drive or share).
  bool MakeBackupFolder() {
    const std::string& folder = m_settings.backupDir;
    if (folder.empty()) {
      Error(m_options.backupDir, "the backup folder's path is too long");
      return false;
    }
    // The separator after the root: "C:\" or "\\server\share\".
    size_t slash = 2;
    if (folder.compare(0, 2, "\\\\") == 0) {
      const size_t server = folder.find('\\', 2);
      slash = server == std::string::npos ? server : folder.find('\\', server + 1);
    }
    while (slash != std::string::npos && slash + 1 < folder.size()) {
      slash = folder.find('\\', slash + 1);
      const std::string above = folder.substr(0, slash);
      if (CreateDirectoryA(above.c_str(), nullptr)) continue;
      const DWORD error = GetLastError();
      const DWORD attributes = GetFileAttributesA(above.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        Error(above, error == ERROR_ALREADY_EXISTS
                         ? "is not a folder, so the backup folder cannot be made"
                         : "the backup folder cannot be made: " + ErrorText(error));
        return false;
      }
    }
    return true;
  }

  // Whether `path` (a full path) is left out; says so once for each path excluded, by the
  // name the walk gives it.
  bool LeftOut(const std::string& path) {
    const CExcludedPathsWin::Excluded* excluded = m_excluded.Match(path);
    if (excluded == nullptr) return false;
    if (m_mentioned.insert(PathInCapitals(excluded->full)).second) {
      ++m_totals.skipped;
      m_reporter->Skipped(path.substr(0, excluded->form.size()), excluded->reason);
    }
    return true;
  }

  void Scan(const std::string& operand) {
    const std::string full = FullPath(operand);
    if (full.empty()) {
      Error(operand, "the path is too long (more than 259 characters as a full path)");
      return;
    }
    if (LeftOut(full)) return;
    const DWORD attributes = GetFileAttributesA(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      Error(full, ErrorText(GetLastError()));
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

  bool EntersFolder(const char* path) override { return !LeftOut(path); }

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
    if (!WideFolderOf(full, &folderPath) || !WideOfAnsi(full.c_str() + slash + 1, &name) ||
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
    if (LeftOut(file)) return;
    if (m_progress) m_progress->AtFile(file);
    // Below the backup folder's path, with room for a ".N" of a name taken.
    constexpr size_t kRoomForNumber = 5;
    const size_t room = MAX_PATH - 1 - kRoomForNumber;
    const size_t most =
        m_settings.backupDir.size() + 1 < room ? room - m_settings.backupDir.size() - 1 : 0;
    const std::string relative = m_settings.backupDir.empty()
                                     ? std::string()
                                     : BackupRelativePath(file, m_base, m_drive, most);
    ReportOutcome(file, ExamineConsoleFile(examined, relative, m_settings), &m_totals, m_reporter);
  }

  void OnLinkSkipped(const char* path) override {
    if (LeftOut(path)) return;
    ++m_totals.skipped;
    m_reporter->Skipped(path, kSkippedFolderLink);
  }

  void OnSwapped(const char* path) override {
    // Renamed or swapped while the walk ran: not examined, which the run says.
    ++m_totals.unreadable;
    m_reporter->Unreadable(path, "file");
  }

  void OnPathTooLong(const char* path) override {
    if (LeftOut(path)) return;
    // Not examined, as the dialog's row "unable to read file" says.
    ++m_totals.unreadable;
    m_reporter->Unreadable(path, "file");
  }

  void OnFolderUnreadable(const char* path) override {
    if (LeftOut(path)) return;
    // Its files were not examined: an error, as on Linux.
    ++m_totals.unreadable;
    m_reporter->Unreadable(path, "folder");
  }

  const ScanOptions& m_options;
  CReporter* m_reporter;
  ConsoleSettings m_settings;
  CExcludedPathsWin m_excluded;
  std::set<std::string> m_mentioned;  // excluded paths named so far, in capitals
  ScanTotals m_totals;
  std::unique_ptr<CConsoleProgress> m_progress;
  std::string m_base;   // the operand's folder, which relative paths start below
  std::string m_drive;  // "C\" below a drive root, else empty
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
