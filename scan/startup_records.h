// NT family: the files to clean at the next start, one registry value each under the key of
// the service that cleans them, in the SYSTEM hive, which only administrators and the system
// may change. A file is named by its identity (volume serial number and file index), so a
// second scan that finds the same file in use leaves the one record it had, and by the path
// of its folder and its name there, which the next start opens it by.
#pragma once

#include <string>
#include <vector>

#include "platform/file_identity.h"

struct StartupRecord {
  FileIdentity identity;
  std::wstring folder;  // the folder's full path
  std::wstring name;    // the file's name in it
  std::string path;     // the file's path as rows and lines name it
};

// The key, below HKEY_LOCAL_MACHINE.
extern const char kStartupRecordsKey[];

// Writes (or writes again) the record of `record.identity`, then the hive to the disk; true
// only when both happened.
bool WriteStartupRecord(const StartupRecord& record);

// Every record, in the order the registry gives them; records that do not read back whole
// are left out.
std::vector<StartupRecord> ReadStartupRecords();

// Removes the record of one file, and the hive goes to the disk.
void RemoveStartupRecord(const FileIdentity& identity);

// The value name of a file's record: its identity in hexadecimal.
std::string StartupRecordName(const FileIdentity& identity);
