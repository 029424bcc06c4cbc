// Runs the built quelder-scan with standard output, standard error or both on a
// pseudo-terminal, and gives back every byte the terminal received, in order.
#pragma once

#include <string>
#include <vector>

namespace clitest {

struct TerminalRun {
  int status = -1;       // the exit status; -1 when it was killed for taking too long
  std::string terminal;  // what reached the terminal, unchanged (the terminal is raw)
  std::string file;      // the stream that was not on the terminal, when one was not
};

// `stdoutOnTerminal`, `stderrOnTerminal`: which streams go to the terminal; the other goes
// to a file.
TerminalRun RunScannerOnTerminal(const std::vector<std::string>& args, bool stdoutOnTerminal,
                                 bool stderrOnTerminal, int timeoutSeconds = 120);

}  // namespace clitest
