// Runs a program of this build and captures what it prints (Windows build only).
#pragma once

#include <string>

namespace testfs {

// Starts the program with the arguments behind its quoted path and the given standard
// handles (inheritable; standard error goes with standard output). Gives back the process
// and thread handles, or false.
bool StartWithHandles(const std::string& program, const std::string& arguments, void* input,
                      void* output, void** process, void** thread);

// Starts the program with the arguments behind its quoted path (none by default), waits at
// most timeoutMs, and gives back its standard output and error and its exit code. False when
// it could not be started or did not end.
bool RunAndCapture(const std::string& program, std::string* output, unsigned long* exitCode,
                   unsigned long timeoutMs = 30000, const std::string& arguments = "");

}  // namespace testfs
