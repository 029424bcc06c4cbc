/*
 * Starts worker threads, each represented by a heap object that carries its procedure and
 * parameter. AfxBeginThread creates the thread suspended, fills in handle and ID, then resumes it
 * unless the caller asked for CREATE_SUSPENDED. ThreadEntry runs the procedure on the new thread
 * and may delete the object there, while a shared interlocked counter tracks live objects.
 */
#include "framework/win_thread.h"

#include <process.h>

#include <new>

namespace {
LONG s_nObjects = 0;
}

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {
  ::InterlockedIncrement(&s_nObjects);
}

CWinThread::~CWinThread() {
  if (m_hThread != nullptr) ::CloseHandle(m_hThread);
  ::InterlockedDecrement(&s_nObjects);
}

// Exchanging 0 for 0 leaves the counter unchanged, so this is an atomic read.
LONG CWinThread::GetObjectCount() { return ::InterlockedCompareExchange(&s_nObjects, 0, 0); }

unsigned __stdcall CWinThread::ThreadEntry(void* pThis) {
  CWinThread* pThread = static_cast<CWinThread*>(pThis);
  UINT result = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
  // The result sits in a local because the object may be gone before it becomes the thread's exit
  // code.
  if (pThread->m_bAutoDelete) delete pThread;
  return result;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority,
                           UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  CWinThread* pThread = new (std::nothrow) CWinThread(pfnThreadProc, pParam);
  if (pThread == nullptr) return nullptr;
  // Start suspended so that the object is complete before the thread can delete it.
  unsigned threadId = 0;
  uintptr_t handle = ::_beginthreadex(lpSecurityAttrs, nStackSize, &CWinThread::ThreadEntry,
                                      pThread, CREATE_SUSPENDED, &threadId);
  if (handle == 0) {
    delete pThread;
    return nullptr;
  }
  HANDLE hThread = reinterpret_cast<HANDLE>(handle);
  pThread->m_hThread = hThread;
  pThread->m_nThreadID = threadId;
  ::SetThreadPriority(hThread, nPriority);
  if ((dwCreateFlags & CREATE_SUSPENDED) == 0 &&
      ::ResumeThread(hThread) == static_cast<DWORD>(-1)) {
    // The thread never ran its procedure; end it and report that nothing was started.
    ::TerminateThread(hThread, 0);
    delete pThread;
    return nullptr;
  }
  // With m_bAutoDelete set, a resumed thread may finish and delete the object before the caller
  // uses this pointer.
  return pThread;
}
