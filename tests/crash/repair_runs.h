// The repair paths as the crash-state tests run them: the tool's whole scan of a folder and
// the scanner's examination of one file, on real files, with what the user is told noted
// in the installed file operation log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/backup_copy.h"
#include "cli/file_outcome.h"
#include "tests/support/test_files.h"

namespace crash {

// A folder under the temporary folder, named by its path without links, as the log names
// files.
class CFolder {
 public:
  CFolder();
  const std::string& path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  testfs::TempDir m_dir;
  std::string m_path;
};

std::vector<uint8_t> Bytes(const std::string& path);

// The tool's whole run over a folder on a system of `platform`'s family, with the real
// engines and the model recorder of that family; every row it adds is noted as a report.
void RunTool(const std::string& folder, short platform);

// The tool's scans of one file, as often as one repairs something (a scan repairs one variant
// at most); true when the last finds nothing.
bool ScanAgainWithTool(const std::string& path);

// The scanner's examination of `path`, a file below `folder`, with a backup into backupDir
// first unless it is empty.
FileOutcome RunScanner(const std::string& folder, const std::string& path,
                       const std::string& backupDir, const BackupCalls& calls);

// The scanner on a file again, without a backup; true when it ends finding nothing.
bool ScanAgainWithScanner(const std::string& path);

}  // namespace crash
