// A scanning thread's descriptor table. Threads of one process share one table: every open
// and close takes its lock in turn, and every read counts a reference on the file, which
// made eight threads cost half again as much per file as one. So each scanning thread may
// have a table of its own (unshare(CLONE_FILES)). A descriptor is then good only in the
// thread that opened it: another thread opens below a folder of this table through
// /proc/self/task/TID/fd/N, which names exactly that open folder, and hands its close back
// to the owner.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <vector>

class CDescriptorTable {
 public:
  // True when /proc names each thread's open files, which tables of their own need.
  static bool SeparateTablesPossible();

  // The calling thread's table once it has entered one; null before.
  static CDescriptorTable* Current();

  // Called first thing in the thread this table belongs to. With `separate`, the thread
  // gets a table of its own (a copy of the shared one); when that fails it keeps the
  // shared one. A copy holds every file open at that moment (and so its lock) until the
  // thread ends: no thread may open a file of the scan before every thread has entered.
  void Enter(bool separate);
  // Called last in the owning thread: closes what other threads handed back. A thread that
  // ends takes its own table with it, so closes handed over later are dropped.
  void Leave();
  // Whether the thread got a table of its own.
  bool Separate() const { return m_separate; }

  // Opens `name` below `folder`, a descriptor of this table, from the calling thread
  // (which has entered its table); -1 and errno as openat when it fails.
  int OpenBelow(int folder, const char* name, int flags) const;
  // Opens this table's /proc/self/task/TID/fd from the calling thread (O_PATH): below it,
  // "N/name" is `name` in the open folder N of this table, as OpenBelow(N, name) opens it.
  int OpenDescriptors() const;
  // Closes `fd` of this table now when the calling thread's table holds it, else hands it
  // to the owner, which closes it at its next CloseHandedBack.
  void Close(int fd);
  // For the owning thread: closes what other threads handed back.
  void CloseHandedBack();

  // Whether this table's descriptors are good in the calling thread.
  bool ReachedFromHere() const;

 private:
  // /proc/self/task/TID/fd: this table's descriptors.
  std::string Descriptors() const;

  pid_t m_thread = 0;
  bool m_separate = false;
  std::mutex m_lock;
  std::vector<int> m_handedBack;  // guarded by m_lock
  bool m_left = false;            // guarded by m_lock
};
