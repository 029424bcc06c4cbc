// A thread that takes credentials of its own keeps every right it had, and no more.
#include "cli/own_credentials.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <fstream>
#include <string>
#include <thread>

namespace {

// The calling thread's ids, groups and capability sets as the kernel shows them.
std::string RightsOfThisThread() {
  std::ifstream status("/proc/thread-self/status");
  std::string line, rights;
  while (std::getline(status, line)) {
    for (const char* key : {"Uid:", "Gid:", "Groups:", "CapInh:", "CapPrm:", "CapEff:", "CapBnd:",
                            "CapAmb:", "NoNewPrivs:", "Seccomp:"}) {
      if (line.rfind(key, 0) == 0) rights += line + "\n";
    }
  }
  return rights + "keepcaps " + std::to_string(prctl(PR_GET_KEEPCAPS, 0, 0, 0, 0)) + "\n";
}

TEST(OwnCredentialsTest, ChangeNoRight) {
  std::string before, after;
  std::thread thread([&] {
    before = RightsOfThisThread();
    TakeOwnCredentials();
    after = RightsOfThisThread();
  });
  thread.join();
  ASSERT_NE(before.find("Uid:"), std::string::npos) << "no /proc here";
  EXPECT_EQ(after, before);
}

}  // namespace
