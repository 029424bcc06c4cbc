// What the crash-state check logs besides the system calls that note themselves
// (platform/native/noted_calls.h): a model of each family's recorder of replacements.
#pragma once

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

// A family's recorder as it stands in the tool: the replacement recorded, then the records
// flushed (the registry on the NT family, wininit.ini itself on 95/98/Me). A refused flush
// fails the record on both.
class CModelRecord : public CReplacementRecord {
 public:
  std::unique_ptr<CRepairCopy> NewCopy(CEngineFile& file) override;
  bool Record(CEngineFile& file, CRepairCopy& copy) override;
};

// For ScanServices::newRecord: the families' recorders are modelled alike.
CReplacementRecord* NewModelRecord(short platform);

}  // namespace crashlog
