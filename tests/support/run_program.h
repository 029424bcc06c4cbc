// Runs a program of this build and captures what it prints (Windows build only).
#pragma once

#include <string>

namespace testfs {

// Starts the program with no arguments, waits at most timeoutMs, and gives back its
// standard output and exit code. False when it could not be started or did not end.
bool RunAndCapture(const std::string& program, std::string* output, unsigned long* exitCode,
                   unsigned long timeoutMs = 30000);

}  // namespace testfs
