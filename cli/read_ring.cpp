#include "cli/read_ring.h"

#include <liburing.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// A batch of files is at most 32 opens, reads and the closes of the batch before: room for
// all of them, so that a batch goes to the kernel in one call.
constexpr unsigned kEntries = 128;

// The kernel runs what completes later only when the thread asks for results, which it does
// anyway, and the ring is one thread's alone: the cheapest setup. A kernel that does not
// know these flags gets the next set, down to none.
constexpr unsigned kOwnSetups[] = {IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN,
                                   IORING_SETUP_COOP_TASKRUN, 0};
// A ring made for another thread starts disabled: the first thread to enable it is the one
// that uses it. Without that, one that any thread may use.
constexpr unsigned kLentSetups[] = {
    IORING_SETUP_R_DISABLED | IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN,
    IORING_SETUP_R_DISABLED | IORING_SETUP_COOP_TASKRUN, IORING_SETUP_COOP_TASKRUN, 0};

bool HasEveryOperation(struct io_uring* ring, std::string* why) {
  struct io_uring_probe* probe = io_uring_get_probe_ring(ring);
  if (probe == nullptr) {
    *why = "io_uring cannot tell what it supports (a kernel older than 5.6)";
    return false;
  }
  const bool every = io_uring_opcode_supported(probe, IORING_OP_OPENAT) &&
                     io_uring_opcode_supported(probe, IORING_OP_READ) &&
                     io_uring_opcode_supported(probe, IORING_OP_CLOSE);
  io_uring_free_probe(probe);
  if (!every) *why = "io_uring without open, read and close (a kernel older than 5.6)";
  return every;
}

}  // namespace

template <size_t kCount>
std::unique_ptr<struct io_uring> CReadRing::Setup(const unsigned (&setups)[kCount], unsigned* flags,
                                                  std::string* why) {
  std::unique_ptr<struct io_uring> ring(new struct io_uring);
  int result = -EINVAL;
  for (const unsigned tried : setups) {
    struct io_uring_params params;
    std::memset(&params, 0, sizeof params);
    params.flags = tried;
    result = io_uring_queue_init_params(kEntries, ring.get(), &params);
    *flags = tried;
    if (result != -EINVAL) break;
  }
  if (result < 0) {
    *why = std::string("io_uring refused: ") + std::strerror(-result);
    return nullptr;
  }
  return ring;
}

std::unique_ptr<CReadRing> CReadRing::Make(std::string* why) {
  unsigned flags = 0;
  std::unique_ptr<struct io_uring> ring = Setup(kOwnSetups, &flags, why);
  if (!ring) return nullptr;
  if (!HasEveryOperation(ring.get(), why)) {
    io_uring_queue_exit(ring.get());
    return nullptr;
  }
  return std::unique_ptr<CReadRing>(new CReadRing(std::move(ring), false));
}

std::unique_ptr<CReadRing> CReadRing::MakeForAnotherThread(std::string* why) {
  unsigned flags = 0;
  std::unique_ptr<struct io_uring> ring = Setup(kLentSetups, &flags, why);
  if (!ring) return nullptr;
  return std::unique_ptr<CReadRing>(
      new CReadRing(std::move(ring), (flags & IORING_SETUP_R_DISABLED) != 0));
}

bool CReadRing::Enable() {
  if (!m_disabled) return true;
  // (The library's io_uring_enable_rings is declared but not exported in Debian 12's.)
  if (io_uring_register(static_cast<unsigned>(m_ring->ring_fd), IORING_REGISTER_ENABLE_RINGS,
                        nullptr, 0) != 0) {
    m_broken = true;
    return false;
  }
  m_disabled = false;
  return true;
}

CReadRing::CReadRing(std::unique_ptr<struct io_uring> ring, bool disabled)
    : m_ring(std::move(ring)), m_disabled(disabled) {
  m_inFlight.reserve(kEntries);
}

CReadRing::~CReadRing() { io_uring_queue_exit(m_ring.get()); }

void CReadRing::Finish() {
  std::vector<RingResult> ignored;
  if (!m_inFlight.empty() && Usable()) Wait(&ignored);
}

struct io_uring_sqe* CReadRing::NextRequest(uint64_t tag) {
  struct io_uring_sqe* request = m_broken ? nullptr : io_uring_get_sqe(m_ring.get());
  if (request == nullptr && !m_broken) {
    // Full: what is prepared goes to the kernel now, and its results come with the wait.
    io_uring_submit(m_ring.get());
    request = io_uring_get_sqe(m_ring.get());
  }
  if (request != nullptr) m_inFlight.push_back(tag);
  return request;
}

void CReadRing::OpenAt(int folder, const char* name, int flags, uint64_t tag) {
  struct io_uring_sqe* request = NextRequest(tag);
  if (request == nullptr) {
    m_unsent.push_back(tag);  // answered as failed by the wait
    return;
  }
  io_uring_prep_openat(request, folder, name, flags, 0);
  io_uring_sqe_set_data64(request, tag);
}

void CReadRing::Read(int fd, void* buffer, uint32_t length, uint64_t offset, uint64_t tag) {
  struct io_uring_sqe* request = NextRequest(tag);
  if (request == nullptr) {
    m_unsent.push_back(tag);
    return;
  }
  io_uring_prep_read(request, fd, buffer, length, offset);
  io_uring_sqe_set_data64(request, tag);
}

void CReadRing::Close(int fd) {
  if (!kRingOpensAndCloses) {
    close(fd);
    return;
  }
  struct io_uring_sqe* request = NextRequest(kCloseTag);
  if (request == nullptr) {
    close(fd);
    return;
  }
  io_uring_prep_close(request, fd);
  io_uring_sqe_set_data64(request, kCloseTag);
}

void CReadRing::AnswerFailed(std::vector<RingResult>* done) {
  for (const uint64_t tag : m_unsent) done->push_back({tag, -EIO});
  m_unsent.clear();
}

void CReadRing::Fail(std::vector<RingResult>* done) {
  // What was handed to the kernel may still finish, into buffers the caller takes back: the
  // ring is not used again, and goes only at the thread's end.
  m_broken = true;
  for (const uint64_t tag : m_inFlight) {
    if (tag != kCloseTag) done->push_back({tag, -EIO});
  }
  m_inFlight.clear();
  AnswerFailed(done);
}

bool CReadRing::Wait(std::vector<RingResult>* done) {
  if (m_broken) {
    Fail(done);
    return false;
  }
  AnswerFailed(done);
  while (!m_inFlight.empty()) {
    const int entered =
        io_uring_submit_and_wait(m_ring.get(), static_cast<unsigned>(m_inFlight.size()));
    // A signal (Ctrl-C) or a full completion queue: take what is there and ask again.
    if (entered < 0 && entered != -EINTR && entered != -EAGAIN && entered != -EBUSY) {
      Fail(done);
      return false;
    }
    struct io_uring_cqe* completion = nullptr;
    unsigned head = 0;
    unsigned seen = 0;
    io_uring_for_each_cqe(m_ring.get(), head, completion) {
      ++seen;
      const uint64_t tag = io_uring_cqe_get_data64(completion);
      const auto at = std::find(m_inFlight.begin(), m_inFlight.end(), tag);
      if (at != m_inFlight.end()) m_inFlight.erase(at);
      if (tag != kCloseTag) done->push_back({tag, completion->res});
    }
    io_uring_cq_advance(m_ring.get(), seen);
  }
  return true;
}
