// What the system holds for its next start, read back as the start-up would read it: the
// moves delayed until the next start (NT family) and the [rename] lines of wininit.ini
// (95/98/Me family).
#pragma once

#include <cstdint>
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

// Removes wininit.ini and every delayed move: what an earlier run left is never carried out.
void ClearPendingRecords();

// The long-path form of the wide functions, which also reaches paths of 260 and more.
std::wstring LongForm(const std::wstring& path);
// A text of the system's code page in UTF-16.
std::wstring Wide(const std::string& text);

// Removes a folder and everything below it, whatever the attributes, the names (also those
// the code page cannot spell) and the length of the paths.
void RemoveTree(const std::wstring& dir);
void RemoveTree(const std::string& dir);

// A whole file by a wide path of any length (names the code page cannot spell); false when it
// could not be written or read whole.
bool WriteWide(const std::wstring& path, const std::vector<uint8_t>& bytes);
bool ReadWide(const std::wstring& path, std::vector<uint8_t>* bytes);

// Checks that the run recorded exactly one replacement of `path` by `copy`, or nothing at all
// about either, with the records of `platform` (PLATFORM_NT or PLATFORM_WIN9X). On the NT
// family the file may be deleted before its copy is moved onto its name, but never after, and
// never moved elsewhere: the next start must not lose it.
void ExpectRecorded(const std::string& path, const std::string& copy, bool recorded, int platform);

}  // namespace restarttest
