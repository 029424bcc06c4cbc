// The tool's own folder on the NT family, in the Windows folder, which only administrators and
// the system may change: the program that cleans files at the next start, its log, and the
// copies that a cleaning is tried on first. Nothing there can be planted, renamed or swapped
// by a plain user, so that it is the one place where the tool works by path.
#pragma once

#include <string>

// "<Windows folder>\QuelderClean", made when missing; empty when it cannot be had.
std::string StartupFolder();

// The program the next start runs, and the log its lines go to.
std::string StartupProgramPath();
std::string StartupLogPath();

// The argument that makes either program the step of the next start.
constexpr char kStartupStepArgument[] = "--startup-step";
