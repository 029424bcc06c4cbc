/*
 * Runs the scanner with one or both output streams on the slave end of a pseudo-terminal and
 * collects from the master end what it writes. A stream kept off the terminal goes to a temporary
 * file, read and deleted once the child is reaped. The read loop ends when the terminal has no
 * writer left or the deadline passes, and only then is the exit status fetched.
 */
#include "tests/cli/terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace clitest {

TerminalRun RunScannerOnTerminal(const std::vector<std::string>& args, bool stdoutOnTerminal,
                                 bool stderrOnTerminal, int timeoutSeconds) {
  TerminalRun run;
  struct termios raw = {};
  cfmakeraw(&raw);  // no "\n" made "\r\n": the bytes arrive as written
  struct winsize size = {};
  size.ws_col = 200;
  size.ws_row = 50;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, &raw, &size) != 0) return run;
  char filePath[] = "/tmp/quelder-scan-terminal-XXXXXX";
  const int file = mkstemp(filePath);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(QC_SCANNER_PATH));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    if (in < 0 || file < 0) _exit(127);
    dup2(in, 0);
    dup2(stdoutOnTerminal ? slave : file, 1);
    dup2(stderrOnTerminal ? slave : file, 2);
    close(master);
    execv(QC_SCANNER_PATH, argv.data());
    _exit(127);
  }
  // The parent gives up its own slave end; while it stayed open, the master would never report
  // that the last writer is gone.
  close(slave);
  // Read while it runs: a full terminal would stop the scanner's writes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool killed = false;
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    struct pollfd wait = {master, POLLIN, 0};
    // Waking every 100 ms lets the deadline be checked even when the scanner prints nothing.
    if (poll(&wait, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) {
      run.terminal.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;  // EIO: every writer of the terminal has closed it
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // After a kill, or an end by another signal, the status stays -1.
  if (!killed && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  close(master);
  if (file >= 0) {
    close(file);
    std::ifstream in(filePath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    run.file = text.str();
    unlink(filePath);
  }
  return run;
}

}  // namespace clitest
