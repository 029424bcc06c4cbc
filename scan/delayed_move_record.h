// Windows NT family: a move of the copy over the file, delayed until the next start.
#pragma once

#include "platform/win32_api.h"
#include "scan/replacement_record.h"

class CDelayedMoveRecord : public CReplacementRecord {
 public:
  using MoveFileExWFn = BOOL(WINAPI*)(LPCWSTR existing, LPCWSTR target, DWORD flags);
  // The system's MoveFileExW, looked up at run time; tests give one that fails or records.
  explicit CDelayedMoveRecord(MoveFileExWFn moveFileEx = nullptr);
  bool Record(const char* path, const char* copy) override;

 private:
  MoveFileExWFn m_moveFileEx;
};
