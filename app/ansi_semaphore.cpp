// The compiler's run-time (libgcc's thread layer, which guards the unwinder's frame registry
// and the emulated thread-local storage) makes its semaphores with CreateSemaphoreW. On
// Windows 95/98/Me that is a stub that fails, so this program's import of it is served here,
// by the ANSI function, which every Windows has. The run-time's semaphores have no name.
// A 64-bit program imports CreateSemaphoreW itself: every 64-bit Windows has it.
#include <windows.h>

#ifndef _WIN64

namespace {

HANDLE WINAPI CreateUnnamedSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initialCount,
                                     LONG maximumCount, LPCWSTR name) {
  // A named one would need its name converted; nothing in the program asks for one.
  if (name != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateSemaphoreA(attributes, initialCount, maximumCount, nullptr);
}

}  // namespace

// The import slot that the run-time calls through, under the name the linker gives it; being
// defined here, the linker takes no CreateSemaphoreW from kernel32.
extern "C" {
extern decltype(&CreateUnnamedSemaphore)
    const g_pfnCreateSemaphoreW __asm__("__imp__CreateSemaphoreW@16");
decltype(&CreateUnnamedSemaphore) const g_pfnCreateSemaphoreW = &CreateUnnamedSemaphore;
}

#endif
