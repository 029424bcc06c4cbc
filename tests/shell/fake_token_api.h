// A stand-in for the token functions that the shell restart looks up from Vista on, built as
// a DLL of its own (qc_fake_token_api.dll). Each one does the real work through the system's
// own function, and records what it was asked, so that a test sees whose token started the
// new shell; on request one of them fails. The tests reach the controls through GetProcAddress.
#pragma once

#include <windows.h>

// Which call fails: none, OpenProcessToken, DuplicateTokenEx or CreateProcessWithTokenW.
enum FakeTokenFailure : DWORD {
  FAKE_TOKEN_NO_FAILURE = 0,
  FAKE_TOKEN_OPEN_FAILS = 1,
  FAKE_TOKEN_DUPLICATE_FAILS = 2,
  FAKE_TOKEN_START_FAILS = 3,
};

struct FakeTokenRecord {
  DWORD openedProcessId;    // the process whose token OpenProcessToken opened (0: none)
  BOOL startedWithTheCopy;  // the start was given the token that DuplicateTokenEx made
  DWORD startCalls;         // CreateProcessWithTokenW calls
  WCHAR startedPath[MAX_PATH + 1];
};

// Clears the record and sets which call fails from now on.
typedef void(WINAPI* PFN_FAKETOKENRESET)(DWORD failure);
typedef void(WINAPI* PFN_FAKETOKENRECORD)(FakeTokenRecord* record);
