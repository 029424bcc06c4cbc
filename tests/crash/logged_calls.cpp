/*
 * Stands in for a real recorder by only noting the replacement's record and flush in the operation
 * log.
 */
#include "tests/crash/logged_calls.h"

#include <new>

#include "scan/beside_copy.h"

namespace crashlog {

std::unique_ptr<CRepairCopy> CModelRecord::NewCopy(CEngineFile& file) {
  return CBesideCopy::Make(file);
}

bool CModelRecord::Record(CEngineFile& file, CRepairCopy& copy) {
  NoteOperation(FileOperation::kRecord, CanonicalFilePath(file.Path()),
                CanonicalFilePath(copy.Path()));
  // The record is already logged here, so after a refused flush a crash state may still hold it.
  if (!FlushAllowed()) return false;
  NoteOperation(FileOperation::kFlushRecord, "");
  return true;
}

CReplacementRecord* NewModelRecord(short) { return new (std::nothrow) CModelRecord; }

}  // namespace crashlog
