/*
 * Starts a child process on given standard handles and collects its output through an anonymous
 * pipe. The capture lends the child the write end, drains the read end until it closes, then waits
 * for the process and takes its exit code. Whoever starts a child closes both returned handles.
 */
#include "tests/support/run_program.h"

#include <windows.h>

#include <vector>

namespace testfs {

bool StartWithHandles(const std::string& program, const std::string& arguments, void* input,
                      void* output, void** process, void** thread) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = input;
  si.hStdOutput = output;
  si.hStdError = output;
  PROCESS_INFORMATION pi = {};
  // The quotes keep a path with blanks as one argument: C:\a b\x.exe with 1 becomes "C:\a b\x.exe"
  // 1.
  std::string commandLine = "\"" + program + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  std::vector<char> cmd(commandLine.begin(), commandLine.end());
  cmd.push_back('\0');
  if (!CreateProcessA(program.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                      &pi)) {
    return false;
  }
  *process = pi.hProcess;
  *thread = pi.hThread;
  return true;
}

bool RunAndCapture(const std::string& program, std::string* output, unsigned long* exitCode,
                   unsigned long timeoutMs, const std::string& arguments) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  PROCESS_INFORMATION pi = {};
  const bool started = StartWithHandles(program, arguments, GetStdHandle(STD_INPUT_HANDLE),
                                        writeEnd, &pi.hProcess, &pi.hThread);
  // While this copy of the write end stayed open, the read loop would never see the pipe's end.
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return false;
  }
  // Reading comes before waiting, since a child blocks once the pipe is full.
  output->clear();
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(readEnd, buf, sizeof buf, &n, nullptr) && n > 0) output->append(buf, n);
  CloseHandle(readEnd);
  bool ended = WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(pi.hProcess, 1);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  *exitCode = code;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return ended;
}

}  // namespace testfs
