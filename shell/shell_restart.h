// Ends the running Windows shell process ("explorer.exe") and starts it again from the same
// executable, so that a shell infected in memory does not run on while its files are repaired.
#pragma once

// Restarts the first shell process that the process walk delivers; does nothing when there is
// none. Reports nothing.
void RestartShell();
