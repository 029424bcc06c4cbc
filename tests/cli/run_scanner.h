// Runs the built quelder-scan as a child process, with its standard output and error in
// files, and gives back what it printed and how it ended.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace clitest {

struct ScanResult {
  int status = -1;  // the exit status; -1 when it was killed for taking too long
  std::string out;
  std::string err;
  std::vector<std::string> Lines() const;       // standard output's lines, summary included
  std::vector<std::string> EventLines() const;  // the lines before the summary
};

// What the child does before it becomes the scanner (a sandbox of the test's, say); it may
// only make system calls.
using ChildSetup = void (*)();

// Waits at most `timeoutSeconds`, then kills the child.
ScanResult RunScanner(const std::vector<std::string>& args, int timeoutSeconds = 60,
                      ChildSetup setup = nullptr);

// The same with standard output and error written to the files given (kept afterwards).
ScanResult RunScannerInto(const std::vector<std::string>& args, const std::string& outPath,
                          const std::string& errPath, int timeoutSeconds = 60);

// A run that the test waits for itself (to signal it first).
class CRunningScanner {
 public:
  // Without paths, standard output and error go to files of its own, removed at its end.
  explicit CRunningScanner(const std::vector<std::string>& args, const std::string& outPath = "",
                           const std::string& errPath = "", ChildSetup setup = nullptr);
  ~CRunningScanner();  // kills a child still running
  CRunningScanner(const CRunningScanner&) = delete;
  CRunningScanner& operator=(const CRunningScanner&) = delete;

  pid_t pid() const { return m_pid; }
  std::string OutputSoFar() const;
  ScanResult Wait(int timeoutSeconds);

 private:
  std::string m_outPath;
  std::string m_errPath;
  bool m_ownFiles;
  pid_t m_pid = -1;
};

}  // namespace clitest
