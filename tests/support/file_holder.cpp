/*
 * The constructor starts a second process that opens the file and reports over a pipe, and it
 * blocks until an answer or the pipe's end arrives, so holding_ is settled before the caller goes
 * on. The destructor ends that process and waits for it, which releases the file. On Windows the
 * holder is a separate program with pipes as its standard input and output; elsewhere it is a
 * forked child.
 */
#include "tests/support/file_holder.h"

#ifdef _WIN32
#include <windows.h>

#include "tests/support/run_program.h"
#include "tests/support/test_files.h"
#else
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/win32_api.h"
#endif

namespace testfs {

#ifdef _WIN32

FileHolder::FileHolder(const std::string& path, bool shareRead) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE inRead, inWrite, outRead, outWrite;
  if (!CreatePipe(&inRead, &inWrite, &inherit, 0)) return;
  if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) {
    CloseHandle(inRead);
    CloseHandle(inWrite);
    return;
  }
  // The holder must not inherit this process's pipe ends: with its own copy of inWrite it would
  // not see its input end when the destructor closes ours.
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE thread = nullptr;
  HANDLE process = nullptr;
  const bool started =
      StartWithHandles(HostPath(QC_HOLD_FILE_EXE), "\"" + path + "\" " + (shareRead ? "1" : "0"),
                       inRead, outWrite, &process, &thread);
  // The holder has its own copies by now. If outWrite stayed open here, ReadFile could not report
  // a broken pipe when the holder dies without answering.
  CloseHandle(inRead);
  CloseHandle(outWrite);
  if (started) {
    CloseHandle(thread);
    process_ = process;
    input_ = inWrite;
    char answer[8] = {};
    DWORD n = 0;
    // Four bytes tell the answers apart: "failed" arrives as "fail".
    holding_ =
        ReadFile(outRead, answer, 4, &n, nullptr) && n == 4 && std::string(answer, 4) == "held";
  } else {
    CloseHandle(inWrite);
  }
  CloseHandle(outRead);
}

FileHolder::~FileHolder() {
  if (input_ != nullptr) CloseHandle(input_);
  if (process_ != nullptr) {
    if (WaitForSingleObject(process_, 10000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
    CloseHandle(process_);
  }
}

#else

// The child opens the file through our Win32 layer, whose share modes are advisory locks
// that hold across processes, says so through a pipe, and waits to be ended.
FileHolder::FileHolder(const std::string& path, bool shareRead) {
  int ready[2];
  if (pipe(ready) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, shareRead ? FILE_SHARE_READ : 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    const char answer = h != INVALID_HANDLE_VALUE ? 'h' : 'f';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    // The child stays here until it is killed; returning would run the rest of the test a second
    // time.
    for (;;) pause();
  }
  // With this copy open, the read below would block if the child died before writing.
  close(ready[1]);
  char answer = 0;
  holding_ = pid_ > 0 && read(ready[0], &answer, 1) == 1 && answer == 'h';
  close(ready[0]);
}

FileHolder::~FileHolder() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    // Reaps the child, so that its files are closed before the destructor returns.
    waitpid(pid_, nullptr, 0);
  }
}

#endif

}  // namespace testfs
