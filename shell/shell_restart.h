// Ends the running Windows shell process ("explorer.exe") and starts it again from the same
// executable, so that a shell infected in memory does not run on while its files are repaired.
#pragma once

// Restarts the first shell process that the process walk delivers, passing over one that owns
// the desktop window (Wine's shell does; a Windows shell never does); does nothing when there
// is none. Reports nothing. From Vista on the new shell gets the old one's token, not the tool's
// rights; when that token cannot be taken, the shell is left running.
void RestartShell();

// The restart as from Vista on, whatever the system, with the token functions of libraryName
// (the tests' stand-ins).
void RestartShellWithTokenFunctionsFrom(const char* libraryName);
