/*
 * Calls land in one shared global record in call order, and the key lookup fails with an empty
 * value, so a test needs no registry.
 */
#include "tests/app/hyperlink/fake_link_launch.h"

#include "app/hyperlink/link_launch.h"

FakeLaunch g_fakeLaunch;

int LaunchLink(const char* target, int showCommand) {
  g_fakeLaunch.targets.push_back(target ? target : "(null)");
  g_fakeLaunch.showCommands.push_back(showCommand);
  return g_fakeLaunch.result;
}

LONG ReadKeyDefaultValue(HKEY, const char*, char* value) {
  value[0] = '\0';
  return ERROR_FILE_NOT_FOUND;
}

void ReportLaunchError(int result) { g_fakeLaunch.reportedErrors.push_back(result); }
