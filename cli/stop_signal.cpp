/*
 * Keeps the number of the latest stop signal in one atomic, which the handler writes and the
 * scan's threads poll.
 */
#include "cli/stop_signal.h"

#include <signal.h>

#include <atomic>

namespace {

std::atomic<int> g_stopSignal{0};
// A lock inside the atomic could deadlock if the signal interrupted the thread holding it.
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void OnStopSignal(int signal) { g_stopSignal.store(signal); }

}  // namespace

void CatchStopSignals() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() { return g_stopSignal.load(); }
