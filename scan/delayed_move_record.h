// Windows NT family: a move of the copy over the file, delayed until the next start.
#pragma once

#include "platform/win32_api.h"
#include "scan/delayed_moves_flush.h"
#include "scan/replacement_record.h"

class CDelayedMoveRecord : public CReplacementRecord {
 public:
  using MoveFileExWFn = BOOL(WINAPI*)(LPCWSTR existing, LPCWSTR target, DWORD flags);
  using FlushFn = bool (*)();
  // The system's MoveFileExW, looked up at run time; tests give one that fails or records,
  // and a flush that fails.
  explicit CDelayedMoveRecord(MoveFileExWFn moveFileEx = nullptr,
                              FlushFn flushMoves = FlushDelayedMoves);
  // The copy beside the file, which the move names.
  std::unique_ptr<CRepairCopy> NewCopy(CEngineFile& file) override;
  bool Record(CEngineFile& file, CRepairCopy& copy) override;

 private:
  MoveFileExWFn m_moveFileEx;
  FlushFn m_flushMoves;
};
