// Every open file holds a reference on the credentials of the thread that opened it, and
// the threads of a process share one set of them: threads opening and closing files at once
// take turns on that one counter (a tenth of `--jobs 8`'s time went there). A thread that
// commits its credentials again, unchanged, gets a copy of its own.
#pragma once

// For the calling thread; nothing it may do changes. When it fails, the thread shares the
// credentials as before.
void TakeOwnCredentials();
