#include <windows.h>

#include "cli/bytes_read.h"
#include "platform/kernel32_function.h"

namespace {

using GetProcessIoCountersFn = BOOL(WINAPI*)(HANDLE process, IO_COUNTERS* counters);

}  // namespace

bool ProcessBytesRead(uint64_t* bytes) {
  // From Windows 2000 on; looked up, so that the program still starts where it is missing.
  static const GetProcessIoCountersFn getCounters =
      Kernel32Function<GetProcessIoCountersFn>("GetProcessIoCounters");
  IO_COUNTERS counters;
  if (getCounters == nullptr || !getCounters(GetCurrentProcess(), &counters)) return false;
  *bytes = counters.ReadTransferCount;
  return true;
}
