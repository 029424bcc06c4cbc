// Windows NT family: a move of the copy over the file, delayed until the next start.
#pragma once

#include "platform/win32_api.h"
#include "scan/delayed_moves_flush.h"
#include "scan/replacement_record.h"

class CDelayedMoveRecord : public CReplacementRecord {
 public:
  using MoveFileExFn = BOOL(WINAPI*)(LPCSTR existing, LPCSTR target, DWORD flags);
  using FlushFn = bool (*)();
  // Tests give a MoveFileExA that fails, and a flush that fails.
  explicit CDelayedMoveRecord(MoveFileExFn moveFileEx = ::MoveFileExA,
                              FlushFn flushMoves = FlushDelayedMoves)
      : m_moveFileEx(moveFileEx), m_flushMoves(flushMoves) {}
  bool Record(const char* path, const char* copy) override;

 private:
  MoveFileExFn m_moveFileEx;
  FlushFn m_flushMoves;
};
