// What the system holds for its next start, read back as the start-up would read it: the
// moves delayed until the next start (NT family) and the [rename] lines of wininit.ini
// (95/98/Me family).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scan/startup_records.h"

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

// Removes wininit.ini, every delayed move, every cleaning recorded for the next start and the
// step that carries them out, and its log: what an earlier run left is never carried out.
void ClearPendingRecords();

// The NT family's cleanings at the next start recorded for `path` (by the path rows name).
std::vector<StartupRecord> StartupRecordsOf(const std::string& path);
// Whether the step of the next start is set up.
bool StartupServiceInstalled();
// Waits until the step of the next start has cleaned every recorded file and removed itself;
// false when it had not after `timeoutMs`.
bool WaitForStartupStep(DWORD timeoutMs);
// The step's log lines, without the time at their start ("PATH: text").
std::vector<std::string> StartupLogLines();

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

// Checks that the run recorded exactly one cleaning of `path`, or nothing at all, with the
// records of `platform`: on the NT family one record of the file itself, no delayed move and no
// copy `copy` beside it; on the 95/98/Me family one [rename] line of `copy` onto `path`.
void ExpectRecorded(const std::string& path, const std::string& copy, bool recorded, int platform);

}  // namespace restarttest
