// Worker threads started through the C run-time (_beginthreadex), each with a thread object
// that deletes itself when the thread ends.
#pragma once

#include "framework/afx_types.h"

typedef UINT (*AFX_THREADPROC)(LPVOID);

class CWinThread {
 public:
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;
  virtual ~CWinThread();  // closes the thread handle

  DWORD ResumeThread() { return ::ResumeThread(m_hThread); }

  // How many thread objects exist now (a self-deleting one goes when its thread ends).
  static LONG GetObjectCount();

  HANDLE m_hThread = nullptr;
  UINT m_nThreadID = 0;
  BOOL m_bAutoDelete = TRUE;  // delete this object when the thread's procedure returns
  AFX_THREADPROC m_pfnThreadProc;
  LPVOID m_pThreadParams;

  // The C run-time's thread start calls this with the object.
  static unsigned __stdcall ThreadEntry(void* pThis);
};

// Starts pfnThreadProc(pParam) on a new thread with the given priority, stack size (0: the
// default) and creation flags (CREATE_SUSPENDED to start it later with ResumeThread). Returns
// the thread object, or null when no thread could be started. A running thread's object may
// already be gone when this returns; do not keep the pointer unless m_bAutoDelete was cleared
// while the thread was still suspended.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                           int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
