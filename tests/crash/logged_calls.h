// What the crash-state check logs besides the system calls that note themselves
// (platform/native/noted_calls.h): a model of the recorder of replacements that names a copy.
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

// The recorder that names a copy beside the file, as it stands in the tool (the 95/98/Me
// family's): the copy made, then the replacement recorded and the records flushed. A refused
// flush fails the record. The NT family's record names the file itself, which the next start
// repairs in place: its crash states are those of the repair in place.
class CModelRecord : public CReplacementRecord {
 public:
  std::unique_ptr<CRepairCopy> NewCopy(CEngineFile& file) override;
  bool Record(CEngineFile& file, CRepairCopy& copy) override;
};

// For ScanServices::newRecord: the families' recorders are modelled alike.
CReplacementRecord* NewModelRecord(short platform);

}  // namespace crashlog
