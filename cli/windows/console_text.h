// The forms of a path in the console program's output. The walk gives paths in the system's
// ANSI code page. A console window shows its own code page (the OEM one unless changed), in
// which the same bytes read as other characters, so a path bound for a console is converted to
// it and reads as Explorer shows it; a redirected file holds the ANSI bytes. JSON is UTF-8.
#pragma once

#include <windows.h>

#include <string>

#include "cli/reporter.h"

// `text` in code page `to`, from code page `from`, through UTF-16; a character that `to`
// cannot spell becomes its default character. The text itself when a conversion fails.
std::string InCodePage(const std::string& text, UINT from, UINT to);

// UTF-8 of an ANSI path, through UTF-16 and the program's own encoder.
std::string Utf8OfAnsi(const std::string& path);

// True when the handle is a console window (standard output or error not redirected).
bool IsConsole(HANDLE handle);

// The forms for the reporter: text lines in the console's code page when standard output is
// a console, else as they are; JSON in UTF-8.
PathForms ConsolePathForms(bool toConsole);

// A path in the form for standard error, which shows the progress line.
std::string ErrorStreamForm(const std::string& path);
