// The main of a test program that may record a cleaning at the next start on the NT family:
// the recorder makes the running program the step that the next start runs, as the shipped
// programs are, so the test program is that step too when it is started so.
#include <windows.h>
#include <gtest/gtest.h>

#include "scan/startup_step.h"

int main(int argc, char** argv) {
  if (IsStartupStepCommandLine(GetCommandLineA())) return RunStartupStep();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
