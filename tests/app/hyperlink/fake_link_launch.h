// A double of the link launching functions: records every call and answers with a chosen
// result, so that the hyperlink's tests open nothing and show no message box.
#pragma once

#include <string>
#include <vector>

struct FakeLaunch {
  int result = 42;  // what LaunchLink answers; > 32 is success
  std::vector<std::string> targets;
  std::vector<int> showCommands;
  std::vector<int> reportedErrors;
  void Reset(int newResult = 42) {
    *this = FakeLaunch();
    result = newResult;
  }
};

extern FakeLaunch g_fakeLaunch;
