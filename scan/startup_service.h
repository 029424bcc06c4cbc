// NT family: the step that cleans recorded files at the next start is a service of the
// system's, started at every start before anyone logs on, with the system's rights. Its
// program is a copy of the tool in the tool's own folder, so that no plain user can change what
// runs. It removes itself once nothing is left to clean.
#pragma once

#include <string>

// The service's name, and its key below HKEY_LOCAL_MACHINE.
extern const char kStartupServiceName[];
extern const char kStartupServiceKey[];

// Copies `program` (the running tool, which takes kStartupStepArgument) into the tool's folder
// and sets the service to run it at every start; its settings are then on the disk. False
// when any of it failed.
bool InstallStartupStep(const std::string& program);

// Removes the service; the copy of the program stays, for it may be running.
void RemoveStartupStep();

// Runs `work` as the service's one job when the service manager started this process, and
// tells the manager when it is done. False, with nothing run, when this process is no service.
bool RunAsStartupService(void (*work)());
