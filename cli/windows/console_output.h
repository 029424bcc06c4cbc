// The console program's text on a console window: written through the console's own functions,
// which show every character the console's font has. The C run-time's streams hand a console
// bytes that it may read in another code page than the one they are in, and show other
// characters (Wine does). Text bound for a file or a pipe goes through the stream as it is.
#pragma once

#include <cstdio>
#include <string>

// A PutText for the reporter (cli/reporter.h): `text` on `stream`, through the console when
// the stream is one. `utf8` says the text is UTF-8, else it is in the system's ANSI code page.
void PutConsoleText(FILE* stream, const std::string& text, bool utf8);
