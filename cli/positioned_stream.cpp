#include "cli/positioned_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// stdio drops its buffer at every seek of such a stream and reads again from the block the
// new position lies in: the headers, the entry window and the cells of one program mostly
// lie in the same few blocks. So the last block read is kept and served again.
constexpr size_t kKeptBlock = 8192;

constexpr size_t kMostKnown = 2;

struct Cookie {
  int fd;
  off64_t position;
  off64_t keptAt;     // where the kept bytes begin in the file
  size_t keptLength;  // 0: nothing kept
  char kept[kKeptBlock];
  KnownExtent known[kMostKnown];
  size_t knownCount;
};

// As much of `size` bytes at the position as one known extent holds; 0 when none holds it.
size_t ReadKnown(Cookie* c, char* buffer, size_t size) {
  for (size_t i = 0; i < c->knownCount; ++i) {
    const KnownExtent& e = c->known[i];
    const uint64_t at = static_cast<uint64_t>(c->position);
    if (at < e.offset || at - e.offset >= e.length) continue;
    const size_t left = static_cast<size_t>(e.length - (at - e.offset));
    const size_t n = size < left ? size : left;
    std::memcpy(buffer, e.bytes + (at - e.offset), n);
    c->position += static_cast<off64_t>(n);
    return n;
  }
  return 0;
}

ssize_t ReadAt(void* cookie, char* buffer, size_t size) {
  Cookie* c = static_cast<Cookie*>(cookie);
  // stdio takes fewer bytes than it asked for as they come; the rest it asks for again.
  if (const size_t known = ReadKnown(c, buffer, size)) return static_cast<ssize_t>(known);
  if (c->keptLength != 0 && c->position == c->keptAt && size <= c->keptLength) {
    std::memcpy(buffer, c->kept, size);
    c->position += static_cast<off64_t>(size);
    return static_cast<ssize_t>(size);
  }
  ssize_t got;
  do {
    got = pread(c->fd, buffer, size, c->position);
  } while (got < 0 && errno == EINTR);
  // Only a whole block is kept: a short one may end at a file end that has moved since.
  if (got > 0 && static_cast<size_t>(got) == size && size <= kKeptBlock) {
    std::memcpy(c->kept, buffer, size);
    c->keptAt = c->position;
    c->keptLength = size;
  }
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

FILE* OpenPositionedStream(int fd, const KnownExtent* known, size_t knownCount) {
  Cookie* cookie = new (std::nothrow) Cookie{fd, 0, 0, 0, {}, {}, 0};
  if (cookie == nullptr) return nullptr;
  for (size_t i = 0; i < knownCount && i < kMostKnown; ++i)
    cookie->known[cookie->knownCount++] = known[i];
  const cookie_io_functions_t functions = {ReadAt, nullptr, SeekTo, Release};
  FILE* stream = fopencookie(cookie, "rb", functions);
  if (stream == nullptr) delete cookie;
  return stream;
}
