/*
 * Reads the kernel's I/O text for this process once and parses the decimal number after "rchar: ",
 * setting the output only on success.
 */
#include "cli/bytes_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

bool ProcessBytesRead(uint64_t* bytes) {
  // The whole process's count: its live threads and those that have ended.
  const int fd = open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[512];
  // One byte stays free for the terminator that strstr and strtoull need.
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return false;
  text[got] = '\0';
  const char* field = std::strstr(text, "rchar: ");
  if (field == nullptr) return false;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(field + 7, &end, 10);
  if (end == field + 7) return false;
  *bytes = value;
  return true;
}
