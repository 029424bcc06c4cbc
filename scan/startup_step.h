// NT family: the step that the next start runs (a service of the tool's, startup_service.h)
// to clean the files a scan found infected but in use. Each recorded file is opened relative
// to its folder, never through a link, and examined and repaired only when it is the very file
// the scan found (the same volume and file index, named as it was); otherwise it is left as
// it is. Each outcome is a line of the log in the tool's folder.
#pragma once

#include <string>

// Cleans every recorded file and removes its record, but keeps the record of a file still in
// use; removes the service once no record is left.
void CleanRecordedFiles();

// The program's step: as the service when the service manager started it, otherwise (an
// administrator running it by hand) directly. Gives the program's exit status, 0.
int RunStartupStep();

// Whether a command line (GetCommandLineA's, the program's name first) asks for the step.
bool IsStartupStepCommandLine(const char* commandLine);

// The line the step writes about one file, in the log, before the time it was written.
std::string StartupLine(const std::string& path, const std::string& text);
