// Recognising the shell among the running processes and building the command that starts it
// again. Pure functions on strings, so that the rules can be checked without processes.
#pragma once

#include <cstddef>

// True when the file-name part of path is "explorer.exe", letters A to Z in any case and every
// other byte exact, and a folder precedes it. A bare name does not count: it cannot be started
// again from itself, and a longer name that merely ends that way (MYEXPLORER.EXE) belongs to
// some other program.
bool IsShellPath(const char* path);

// Writes path in double quotes into commandLine (size bytes, terminator included), so that a
// path with blanks starts exactly that program and not the one named by the text before the
// first blank. False, with nothing to start, when the path holds a quote or does not fit.
bool QuoteCommandPath(const char* path, char* commandLine, size_t size);
