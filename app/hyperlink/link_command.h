// The pure parts of link launching, apart so that tests can reach them without the shell,
// the registry or a message box.
#pragma once

#include <cstddef>
#include <string>

// Size of the assembled command line, terminator included.
constexpr std::size_t kLinkCommandSize = 520;

// Builds the command line that opens `target` from a class's open command: the command up to
// its first "%1" placeholder (quoted or bare; the placeholder and all behind it are dropped, a
// command without one stays whole), a blank, then the target unquoted. Returns false and leaves
// `out` empty when the result with its terminator would not fit in `outSize` characters.
bool BuildOpenCommand(const char* openCommand, const char* target, char* out, std::size_t outSize);

// The text that reports a failed launch with result code `result`: "Can't open link:", an
// empty line, and the reason.
std::string LaunchErrorMessage(int result);
