#include "tests/crash/logged_calls.h"

#include <new>

namespace crashlog {

bool CModelRecord::Record(const char* path, const char* copy) {
  NoteOperation(FileOperation::kRecord, CanonicalFilePath(path), CanonicalFilePath(copy));
  if (!FlushAllowed()) return false;
  NoteOperation(FileOperation::kFlushRecord, "");
  return true;
}

CReplacementRecord* NewModelRecord(short) { return new (std::nothrow) CModelRecord; }

}  // namespace crashlog
