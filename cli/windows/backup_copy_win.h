// The copy of an infected file that --backup keeps before the repair, on Windows.
#pragma once

#include <string>

#include "platform/engine_file.h"

// Copies the file (read through `file`, so the backup holds the file that is repaired) to
// backupDir\relative, making the folders on the way. An existing file there is never
// overwritten (the copy fails instead), a copy that fails part way leaves nothing behind, and
// the copy is flushed to the disk before this returns true.
bool BackupCopyTo(CEngineFile& file, const std::string& backupDir, const std::string& relative);
