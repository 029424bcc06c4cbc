// One thread's io_uring: the opens, reads and closes of a batch of files handed to the
// kernel together, and their results collected in one wait, instead of one system call each.
// A disk that nothing has cached then serves the reads of the whole batch at once, from one
// thread. Only the thread that made a ring uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct io_uring;
struct io_uring_sqe;

// Under ThreadSanitizer the rings only read: the sanitizer follows descriptors through the
// system calls that make and end them, and sees none the kernel makes or ends for a ring
// (it would take a number that another thread closed before for a race). There the opens
// and closes are system calls of their own.
#ifdef QC_RING_READS_ONLY
constexpr bool kRingOpensAndCloses = false;
#else
constexpr bool kRingOpensAndCloses = true;
#endif

struct RingResult {
  uint64_t tag;  // as the caller gave it
  int result;    // as the system call would return it; -errno for an error
};

class CReadRing {
 public:
  // A ring for the calling thread, or null with the reason in *why: no io_uring in this
  // kernel, refused (a sandbox, kernel.io_uring_disabled), or one without the opens and
  // closes the scanner needs.
  static std::unique_ptr<CReadRing> Make(std::string* why);
  // A ring made by one thread for another, which calls Enable before anything else. Making
  // a ring takes the process's lock on its memory, and letting it go interrupts every thread
  // of the process: a scan makes its workers' rings before they start and lets them go once
  // all are done. Whether the kernel takes rings at all is Make's to find out.
  static std::unique_ptr<CReadRing> MakeForAnotherThread(std::string* why);
  // For the thread that uses a ring made for it; false when it cannot.
  bool Enable();
  // Lets the ring go; what its thread prepared and did not wait for is dropped (Finish).
  ~CReadRing();
  CReadRing(const CReadRing&) = delete;
  CReadRing& operator=(const CReadRing&) = delete;

  // Requests for the next Wait; their results come back under `tag` (any value but
  // kCloseTag). What they point to must stay as it is until that wait.
  void OpenAt(int folder, const char* name, int flags, uint64_t tag);               // openat
  void Read(int fd, void* buffer, uint32_t length, uint64_t offset, uint64_t tag);  // pread
  // close(fd), whose result nobody looks at: it goes with the next wait.
  void Close(int fd);
  static constexpr uint64_t kCloseTag = UINT64_MAX;

  // Hands everything prepared to the kernel and waits until all of it is done; the result
  // of every open and read goes to `done`. False when the ring failed: what did not come
  // back then gets -EIO, and the ring is not to be used again.
  bool Wait(std::vector<RingResult>* done);
  // For the thread that uses it, at the end: waits for what is prepared, so every close is
  // done. (Its descriptors are the thread's: no other thread may hand them to the kernel.)
  void Finish();

  // False once the ring has failed (or could not be enabled): its thread goes on one call at
  // a time.
  bool Usable() const { return !m_broken && !m_disabled; }

 private:
  CReadRing(std::unique_ptr<struct io_uring> ring, bool disabled);
  template <size_t kCount>
  static std::unique_ptr<struct io_uring> Setup(const unsigned (&setups)[kCount], unsigned* flags,
                                                std::string* why);
  // Null when no request could be had (the ring failed, or is full even after a submit).
  struct io_uring_sqe* NextRequest(uint64_t tag);
  void AnswerFailed(std::vector<RingResult>* done);  // those never handed to the kernel
  void Fail(std::vector<RingResult>* done);

  std::unique_ptr<struct io_uring> m_ring;
  // The tags of what was prepared and has not come back, and of what could not be
  // prepared: the wait answers for each of them.
  std::vector<uint64_t> m_inFlight;
  std::vector<uint64_t> m_unsent;
  bool m_disabled;  // until Enable
  bool m_broken = false;
};
