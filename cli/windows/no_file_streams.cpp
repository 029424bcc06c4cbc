// The option parser's library (CLI11) can read options from a file through a C++ file stream,
// which the scanner never asks it to; but the stream's code is linked all the same, and the
// compiler run-time's file streams call four functions that the msvcrt.dll of Windows 95 and
// NT 4.0 lacks (_fstat64, _wfopen, _lseeki64, _filelengthi64): their import alone would keep
// the program from starting there. So they are served here, by functions that fail as the
// run-time's do for a file that cannot be used, and the program imports none of them. A
// 64-bit program imports them: the msvcrt.dll of every 64-bit Windows has them.
#include <cerrno>
#include <cstdint>
#include <cstdio>

#ifndef _WIN64

namespace {

int RefuseDescriptorStat(int, void*) {
  errno = ENOSYS;
  return -1;
}

FILE* RefuseWideOpen(const wchar_t*, const wchar_t*) {
  errno = ENOSYS;
  return nullptr;
}

}  // namespace

extern "C" {

// Called directly by the run-time's 64-bit seek helpers (libmingwex).
int64_t RefuseSeek(int, int64_t, int) __asm__("__lseeki64");
int64_t RefuseSeek(int, int64_t, int) {
  errno = ENOSYS;
  return -1;
}
int64_t RefuseLength(int) __asm__("__filelengthi64");
int64_t RefuseLength(int) {
  errno = ENOSYS;
  return -1;
}

// Called through their import slots, under the names the linker gives them.
extern decltype(&RefuseDescriptorStat) const g_pfnFstat64 __asm__("__imp___fstat64");
decltype(&RefuseDescriptorStat) const g_pfnFstat64 = &RefuseDescriptorStat;
extern decltype(&RefuseWideOpen) const g_pfnWideOpen __asm__("__imp___wfopen");
decltype(&RefuseWideOpen) const g_pfnWideOpen = &RefuseWideOpen;
}

#endif
