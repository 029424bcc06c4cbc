// The forms of a path in the console program's output. The walk gives paths in the system's
// ANSI code page: text lines carry those bytes (a console window is written through the
// console itself, console_output.h), and JSON is UTF-8.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "cli/reporter.h"

// UTF-16 of `text` in code page `from`; false when it cannot be converted.
bool WideOf(const std::string& text, UINT from, std::vector<WCHAR>* wide);

// `text` in code page `to`, from code page `from`, through UTF-16; a character that `to`
// cannot spell becomes its default character. The text itself when a conversion fails.
std::string InCodePage(const std::string& text, UINT from, UINT to);

// UTF-8 of an ANSI path, through UTF-16 and the program's own encoder.
std::string Utf8OfAnsi(const std::string& path);

// True when the handle is a console window (standard output or error not redirected).
bool IsConsole(HANDLE handle);

// The forms for the reporter: text lines in the ANSI bytes, JSON in UTF-8.
PathForms ConsolePathForms();
