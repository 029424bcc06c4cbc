// A function of kernel32 looked up by name at run time (Windows only): for what the oldest
// systems the programs start on lack, or export only as a stub, so that importing it would
// keep the program from starting there. Null where kernel32 does not export it.
#pragma once

#include <windows.h>

template <typename F>
F Kernel32Function(const char* name) {
  HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  if (kernel32 == nullptr) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(kernel32, name)));
}
