// Where below the --backup folder a file's backup goes, on Windows.
#pragma once

#include <string>

// The file's path below its operand's folder `base` (full path; "C:" for a drive root, whose
// backups start with `drive`, "C\"), in long names: the walk names a file by its short form
// where its long path is too long or holds characters the code page lacks, and a backup is
// to be found under the name a user knows. Short names stay only where the system gives no
// long form (Windows 95 and NT 4.0 have no call for it), where the code page cannot spell
// it, or where the backup's path would be too long for the system's calls (`most`
// characters below the backup folder).
std::string BackupRelativePath(const std::string& file, const std::string& base,
                               const std::string& drive, size_t most);
