#include "tests/cli/run_scanner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace clitest {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The process id separates test programs running at once, the counter the files of one program:
// the first run gets "-1.out" and "-2.err".
std::string TempOutputPath(const char* stream) {
  static int counter = 0;
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/quelder-scan-test-" +
         std::to_string(getpid()) + "-" + std::to_string(++counter) + "." + stream;
}

}  // namespace

std::vector<std::string> ScanResult::Lines() const {
  std::vector<std::string> lines;
  std::stringstream text(out);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> ScanResult::EventLines() const {
  std::vector<std::string> lines;
  for (const std::string& line : Lines()) {
    if (line.rfind("----- quelder-scan summary", 0) == 0 ||
        line.rfind("{\"type\":\"summary\"", 0) == 0) {
      break;
    }
    lines.push_back(line);
  }
  return lines;
}

CRunningScanner::CRunningScanner(const std::vector<std::string>& args, const std::string& outPath,
                                 const std::string& errPath, ChildSetup setup)
    : m_outPath(outPath.empty() ? TempOutputPath("out") : outPath),
      m_errPath(errPath.empty() ? TempOutputPath("err") : errPath),
      m_ownFiles(outPath.empty() && errPath.empty()) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(QC_SCANNER_PATH));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  m_pid = fork();
  if (m_pid == 0) {
    const int out = open(m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (setup != nullptr) setup();
    execv(QC_SCANNER_PATH, argv.data());
    _exit(127);
  }
}

CRunningScanner::~CRunningScanner() {
  if (m_pid > 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  if (m_ownFiles) {
    unlink(m_outPath.c_str());
    unlink(m_errPath.c_str());
  }
}

std::string CRunningScanner::OutputSoFar() const { return ReadText(m_outPath); }

ScanResult CRunningScanner::Wait(int timeoutSeconds) {
  ScanResult result;
  if (m_pid <= 0) return result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) break;
    if (done < 0 || std::chrono::steady_clock::now() > deadline) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, &status, 0);
      // Marks the run as killed, so result.status keeps its default of -1.
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The child is reaped and its pid may be reused, so the destructor must not signal it.
  m_pid = -1;
  if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.out = ReadText(m_outPath);
  result.err = ReadText(m_errPath);
  return result;
}

ScanResult RunScanner(const std::vector<std::string>& args, int timeoutSeconds, ChildSetup setup) {
  CRunningScanner scanner(args, "", "", setup);
  return scanner.Wait(timeoutSeconds);
}

ScanResult RunScannerInto(const std::vector<std::string>& args, const std::string& outPath,
                          const std::string& errPath, int timeoutSeconds) {
  CRunningScanner scanner(args, outPath, errPath);
  return scanner.Wait(timeoutSeconds);
}

}  // namespace clitest
