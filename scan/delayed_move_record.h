// Windows NT family: a move of the copy over the file, delayed until the next start.
#pragma once

#include "platform/win32_api.h"
#include "scan/replacement_record.h"

class CDelayedMoveRecord : public CReplacementRecord {
 public:
  using MoveFileExFn = BOOL(WINAPI*)(LPCSTR existing, LPCSTR target, DWORD flags);
  // Tests give a MoveFileExA that fails.
  explicit CDelayedMoveRecord(MoveFileExFn moveFileEx = ::MoveFileExA) : m_moveFileEx(moveFileEx) {}
  bool Record(const char* path, const char* copy) override;

 private:
  MoveFileExFn m_moveFileEx;
};
