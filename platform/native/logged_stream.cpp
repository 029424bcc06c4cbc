/*
 * Builds a stdio stream out of four callbacks over a descriptor. Reads and writes go to the
 * position kept in LoggedFile, which they and Seek move, while the descriptor's own offset is left
 * alone; writes pass through NotedPwrite to reach the log. A map from stream to descriptor,
 * guarded by a mutex, gains an entry on opening and loses it on closing, and
 * LoggedStreamDescriptor looks it up.
 */
#include "platform/native/logged_stream.h"

#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/native/noted_calls.h"

namespace {

struct LoggedFile {
  int fd;
  off64_t position;
};

std::mutex g_streamsMutex;
std::map<FILE*, int> g_streams;

ssize_t Read(void* cookie, char* buffer, size_t size) {
  LoggedFile* file = static_cast<LoggedFile*>(cookie);
  ssize_t got;
  do {
    got = pread(file->fd, buffer, size, file->position);
  } while (got < 0 && errno == EINTR);
  if (got > 0) file->position += got;
  return got;
}

ssize_t Write(void* cookie, const char* buffer, size_t size) {
  LoggedFile* file = static_cast<LoggedFile*>(cookie);
  size_t done = 0;
  while (done < size) {
    const ssize_t put = NotedPwrite(file->fd, buffer + done, size - done,
                                    file->position + static_cast<off64_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  // After a partial write the position moves by what reached the file: 1000 of 4096 bytes advance
  // it by 1000.
  file->position += static_cast<off64_t>(done);
  return done == 0 && size != 0 ? -1 : static_cast<ssize_t>(done);
}

int Seek(void* cookie, off64_t* offset, int whence) {
  LoggedFile* file = static_cast<LoggedFile*>(cookie);
  off64_t base = 0;
  if (whence == SEEK_CUR) {
    base = file->position;
  } else if (whence == SEEK_END) {
    struct stat st;
    if (fstat(file->fd, &st) != 0) return -1;
    base = st.st_size;
  } else if (whence != SEEK_SET) {
    return -1;
  }
  // Refuses a target before the start: from base 100, -100 lands on 0 and -101 fails.
  if (*offset < -base) return -1;
  file->position = base + *offset;
  *offset = file->position;
  return 0;
}

int Close(void* cookie) {
  LoggedFile* file = static_cast<LoggedFile*>(cookie);
  {
    // The entry goes before the descriptor is closed: once closed, its number may be given to
    // another stream, and this search by number could then remove that stream's entry.
    std::lock_guard<std::mutex> lock(g_streamsMutex);
    for (auto it = g_streams.begin(); it != g_streams.end(); ++it) {
      if (it->second == file->fd) {
        g_streams.erase(it);
        break;
      }
    }
  }
  const int result = close(file->fd);
  delete file;
  return result;
}

}  // namespace

FILE* OpenLoggedStream(int fd, const struct stat& st) {
  LoggedFile* file = new LoggedFile{fd, 0};
  FILE* stream = fopencookie(file, "r+", {Read, Write, Seek, Close});
  if (stream == nullptr) {
    delete file;
    return nullptr;
  }
  const size_t block = st.st_blksize > 0 ? static_cast<size_t>(st.st_blksize) : BUFSIZ;
  std::setvbuf(stream, nullptr, _IOFBF, block);
  std::lock_guard<std::mutex> lock(g_streamsMutex);
  g_streams[stream] = fd;
  return stream;
}

int LoggedStreamDescriptor(FILE* stream) {
  std::lock_guard<std::mutex> lock(g_streamsMutex);
  const auto it = g_streams.find(stream);
  return it == g_streams.end() ? -1 : it->second;
}
