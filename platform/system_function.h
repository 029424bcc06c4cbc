// A function of a system library looked up at run time, for what exists on one Windows family
// only: a program that imported it would not start on the other.
#pragma once

#include <windows.h>

// True when `library` exports `name`; *function is then that export.
template <typename F>
bool FindSystemFunction(HMODULE library, const char* name, F* function) {
  *function = library == nullptr
                  ? nullptr
                  : reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  return *function != nullptr;
}
