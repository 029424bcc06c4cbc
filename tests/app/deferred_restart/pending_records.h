// What the system holds for its next start, read back as the start-up would read it: the
// moves delayed until the next start (NT family) and the [rename] lines of wininit.ini
// (95/98/Me family).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace restarttest {

// (source, destination) as the system stores them: "\??\C:\..." and, for a move that may
// replace an existing file, "!\??\C:\..."; an empty destination is a deletion.
using PendingMove = std::pair<std::string, std::string>;

// Every delayed operation of PendingFileRenameOperations, in order; empty when none.
std::vector<PendingMove> PendingMoves();
// The same in the system's own wide form, which also spells names the code page cannot.
using PendingMoveW = std::pair<std::wstring, std::wstring>;
std::vector<PendingMoveW> PendingMovesW();

// The system's own form of a path in PendingFileRenameOperations.
std::string SystemPath(const std::string& path);

// The Windows folder's wininit.ini.
std::string WininitPath();

// The key=value lines of the [rename] section of wininit.ini, in order; empty when the file
// is missing or has no such section.
std::vector<std::pair<std::string, std::string>> WininitRenames();

// The short (8.3) form of an existing path; empty when the system has none.
std::string ShortPath(const std::string& path);

}  // namespace restarttest
