// Shared fixture of the host-program tests: the real program of this build (QC_HELLO_EXE),
// which an engine test infects with an inert sample, repairs and runs again.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/pe_image.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

class HostProgramTest : public ::testing::Test {
 protected:
  // The line the host prints; a repair that damages its code loses it.
  static constexpr const char* kHostLine = "hello from the repaired host";

  // The unchanged host must run and print its line before anything else is tested.
  void SetUp() override {
    hostPath_ = testfs::HostPath(QC_HELLO_EXE);
    std::string output;
    unsigned long exitCode = 1;
    ASSERT_TRUE(testfs::RunAndCapture(hostPath_, &output, &exitCode));
    ASSERT_NE(output.find(kHostLine), std::string::npos) << output;
  }

  // The host as an image, to be infected.
  void LoadHost(testpe::PeImage* image) const {
    ASSERT_TRUE(testpe::PeImage::Load(hostPath_, image));
  }

  // The repaired file holds exactly what was expected, and runs as the host did.
  static void ExpectRepairedHostRuns(const std::string& path,
                                     const std::vector<uint8_t>& expected) {
    std::vector<uint8_t> after;
    ASSERT_TRUE(testfs::ReadAll(path, &after));
    EXPECT_EQ(testfs::FirstDifference(after, expected), -1);

    std::string output;
    unsigned long exitCode = 1;
    ASSERT_TRUE(testfs::RunAndCapture(path, &output, &exitCode));
    EXPECT_NE(output.find(kHostLine), std::string::npos) << output;
    EXPECT_EQ(exitCode, 0u);
  }

 private:
  std::string hostPath_;
};
