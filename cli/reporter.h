// Everything the scanner prints: one line per event on standard output (text or JSON), the
// summary, and the progress line on a terminal's standard error. Lines are written whole
// under one lock, so workers never interleave them, and the progress line is wiped before
// any other line reaches the terminal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "cli/line_lock.h"
#include "cli/scan_totals.h"
#include "engines/common/scan_verdict.h"
#include "scan/result_rows.h"

enum FindingStatus {
  FINDING_FOUND,  // reported only (--no-repair)
  FINDING_CLEANED,
  FINDING_UNABLE_TO_CLEAN,
  FINDING_CLEAN_AT_STARTUP,  // a repaired copy replaces the file in use at the next start
};

// "found", "cleaned", "unable to clean", "will be cleaned at startup".
const char* FindingStatusText(FindingStatus status);
// The message of an error about an operand that is not there.
inline constexpr char kNoSuchPath[] = "no such file or folder";

struct ScanSummary {
  double elapsedSeconds = 0;
  bool interrupted = false;
  int exitStatus = 0;
  bool bytesReadKnown = false;  // see ProcessBytesRead
  uint64_t bytesRead = 0;       // by the scan, from its start to its end
  // Where files can be read more than one way (Linux): whether they were read in batches
  // through io_uring, or one system call at a time. JSON only, and only when told.
  bool batchedReadsTold = false;
  bool batchedReads = false;
};

// How a path is written: the platform's own forms of the bytes the walk gives.
struct PathForms {
  // In a text line (Linux: the bytes with control characters escaped).
  std::string (*text)(const std::string& path);
  // In a JSON string, as UTF-8 (Linux: the bytes, with what is not UTF-8 replaced).
  std::string (*json)(const std::string& path);
};

// A file name may hold any byte but '/' and NUL; a newline in one must not start a line of
// its own, so control characters are shown as \xHH.
std::string PrintablePath(const std::string& path);

// The path's bytes, for systems whose paths are UTF-8 by convention.
std::string SamePath(const std::string& path);

// Puts `text` (lines, the progress line, the blanks that wipe it) on one of the reporter's
// streams. `utf8`: the text is UTF-8 (a JSON line), else in the platform's encoding of paths.
// For a stream that a platform shows in a form of its own (a console window on Windows).
using PutText = void (*)(FILE* stream, const std::string& text, bool utf8);

class CReporter {
 public:
  // Without `put` the text goes to the streams as it is.
  CReporter(FILE* out, FILE* err, bool json, PathForms forms = {PrintablePath, SamePath},
            PutText put = nullptr);
  CReporter(const CReporter&) = delete;
  CReporter& operator=(const CReporter&) = delete;

  // `names`: the file's names (hard links), told when more than one: the others, which may
  // lie outside the scan, name the same file and show the same change.
  void Finding(const std::string& path, VirusVariant variant, FindingStatus status,
               uint64_t names = 1);
  // `what`: "file" or "folder".
  void Unreadable(const std::string& path, const char* what);
  void Skipped(const std::string& path, const char* reason);
  void Summary(const ScanTotals& totals, const ScanSummary& summary);
  // An error about a file or an operand: a line on standard error whatever the output
  // format ("quelder-scan: PATH: MESSAGE"), and with JSON an "error" object among the lines,
  // so that a report file written from standard output alone says so too.
  void Error(const std::string& path, const std::string& message);
  // A line for the operator on standard error, whatever the output format
  // ("quelder-scan: TEXT"): what --verbose tells.
  void Note(const std::string& text);

  // Replaces the progress line on standard error; "" removes it.
  void ShowProgress(const std::string& text);

 private:
  void WriteLine(const std::string& line);
  void WriteTo(FILE* stream, const std::string& line, bool utf8);
  void WipeProgressLocked();
  // Puts the text and flushes the stream.
  void PutLocked(FILE* stream, const std::string& text, bool utf8);

  FILE* m_out;
  FILE* m_err;
  bool m_json;
  PathForms m_forms;
  PutText m_put;
  CLineLock m_lock;
  size_t m_progressShown = 0;  // the length of the progress line shown, 0 when none
};
