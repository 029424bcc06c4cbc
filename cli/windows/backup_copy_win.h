// The copy of an infected file that --backup keeps before the repair, on Windows.
#pragma once

#include <string>

#include "cli/backup_names.h"
#include "platform/engine_file.h"

// Copies the file (read through `file`, so that the backup holds the file that is repaired) to
// backupDir\relative, making the folders on the way. An existing file there is never
// overwritten: a name taken gives the copy the first free one of "NAME.1", "NAME.2", .... A
// copy that fails part way leaves nothing behind, and the copy is flushed to the disk before
// this returns true.
bool BackupCopyTo(CEngineFile& file, const std::string& backupDir, const std::string& relative);
