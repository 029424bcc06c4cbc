// The copy of an infected file that --backup keeps before the repair.
#pragma once

#include <string>

// Copies the open file `source` to backupDir/relative, making the folders on the way. An
// existing file there is never overwritten (the copy fails instead), and a copy that fails
// part way leaves nothing behind. The copy is on disk (synced) before this returns true, and
// keeps the file's permission bits and modification time.
bool BackupCopy(int source, const std::string& backupDir, const std::string& relative);
