// What the crash-state check logs besides the native file layer: the scanner's backup calls,
// a model of each family's recorder of replacements, and the rows and lines the user sees.
#pragma once

#include <string>

#include "cli/backup_copy.h"
#include "platform/native/file_operation_log.h"
#include "scan/replacement_record.h"

namespace crashlog {

// Installs a log for the life of the object.
class CLogging {
 public:
  CLogging() { SetFileOperationLog(&log); }
  ~CLogging() { SetFileOperationLog(nullptr); }
  CLogging(const CLogging&) = delete;
  CLogging& operator=(const CLogging&) = delete;
  CFileOperationLog log;
};

// The system's backup calls, each noted once it has succeeded: folders made, files made,
// writes, and syncs of files and of folders. A sync may be refused by the log.
const BackupCalls& LoggedBackupCalls();

// A family's recorder as it stands in the tool: the replacement recorded, then the records
// flushed. On 95/98/Me the flush has no result (the profile cache is written out whatever
// the call returns); on the NT family a refused flush of the registry fails the record.
class CModelRecord : public CReplacementRecord {
 public:
  explicit CModelRecord(short platform) : m_platform(platform) {}
  std::unique_ptr<CRepairCopy> NewCopy(CEngineFile& file) override;
  bool Record(CEngineFile& file, CRepairCopy& copy) override;

 private:
  short m_platform;
};

CReplacementRecord* NewModelRecord(short platform);

}  // namespace crashlog
