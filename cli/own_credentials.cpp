#include "cli/own_credentials.h"

#include <sys/prctl.h>

void TakeOwnCredentials() {
  // Setting "keep capabilities" to the value it has changes no right, but the kernel
  // commits the thread's credentials anew, as a copy of its own. Only this thread's.
  const int keep = prctl(PR_GET_KEEPCAPS, 0, 0, 0, 0);
  if (keep >= 0) prctl(PR_SET_KEEPCAPS, static_cast<unsigned long>(keep), 0, 0, 0);
}
