#include "cli/positioned_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>

namespace {

struct Cookie {
  int fd;
  off64_t position;
};

ssize_t ReadAt(void* cookie, char* buffer, size_t size) {
  Cookie* c = static_cast<Cookie*>(cookie);
  ssize_t got;
  do {
    got = pread(c->fd, buffer, size, c->position);
  } while (got < 0 && errno == EINTR);
  if (got > 0) c->position += got;
  return got;
}

int SeekTo(void* cookie, off64_t* offset, int whence) {
  Cookie* c = static_cast<Cookie*>(cookie);
  off64_t base = 0;
  if (whence == SEEK_CUR) base = c->position;
  if (whence == SEEK_END) {
    struct stat st;
    if (fstat(c->fd, &st) != 0) return -1;
    base = st.st_size;
  }
  // A position below zero, or one past what an offset can hold, is refused as lseek does.
  if ((*offset < 0 && base + *offset < 0) || (*offset > 0 && base > INT64_MAX - *offset)) {
    errno = EINVAL;
    return -1;
  }
  c->position = base + *offset;
  *offset = c->position;
  return 0;
}

int Release(void* cookie) {
  delete static_cast<Cookie*>(cookie);
  return 0;
}

}  // namespace

FILE* OpenPositionedStream(int fd) {
  Cookie* cookie = new (std::nothrow) Cookie{fd, 0};
  if (cookie == nullptr) return nullptr;
  const cookie_io_functions_t functions = {ReadAt, nullptr, SeekTo, Release};
  FILE* stream = fopencookie(cookie, "rb", functions);
  if (stream == nullptr) delete cookie;
  return stream;
}
