// The scanner's read-only stream over a descriptor: whatever the seeks and reads, it gives
// the file's bytes, also where it serves a block it kept, and never moves the descriptor.
#include "cli/positioned_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/test_files.h"

namespace {

std::vector<uint8_t> Bytes(size_t length, uint32_t seed) {
  std::vector<uint8_t> bytes(length);
  std::mt19937 random(seed);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// What a read of `length` bytes at `at` must give.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& file, size_t at, size_t length) {
  if (at >= file.size()) return {};
  const size_t end = at + length < file.size() ? at + length : file.size();
  return std::vector<uint8_t>(file.begin() + static_cast<long>(at),
                              file.begin() + static_cast<long>(end));
}

std::vector<uint8_t> ReadAt(FILE* stream, long at, int whence, size_t length) {
  std::vector<uint8_t> got(length);
  if (std::fseek(stream, at, whence) != 0) return {1, 2, 3};  // never what a read gives
  got.resize(std::fread(got.data(), 1, length, stream));
  return got;
}

// Without bytes known beforehand, and with two stretches known (as a program's first block
// and header block are): reads inside, across and beyond them give the file's bytes.
class PositionedStreamTest : public ::testing::TestWithParam<bool> {};

TEST_P(PositionedStreamTest, GivesTheFilesBytesForAnySeeksAndReads) {
  testfs::TempDir dir;
  const std::string path = dir.path() + "/file";
  const std::vector<uint8_t> file = Bytes(45000, 1);
  ASSERT_TRUE(testfs::WriteAll(path, file));
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const KnownExtent known[] = {{0, file.data(), 456}, {8100, file.data() + 8100, 300}};
  FILE* stream = GetParam() ? OpenPositionedStream(fd, known, 2) : OpenPositionedStream(fd);
  ASSERT_NE(stream, nullptr);

  // Back into the block just read, across blocks, past the end, from the end.
  struct Case {
    long at;
    size_t length;
  } cases[] = {{0, 64},  {128, 248},  {0, 64},    {376, 600}, {8190, 8}, {8192, 32768},
               {100, 4}, {44990, 20}, {45000, 5}, {50000, 5}, {0, 45000}};
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAt(stream, c.at, SEEK_SET, c.length),
              Expected(file, static_cast<size_t>(c.at), c.length))
        << c.at << " " << c.length;
  }
  EXPECT_EQ(ReadAt(stream, -10, SEEK_END, 4), Expected(file, file.size() - 10, 4));

  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    const size_t at = random() % (file.size() + 100);
    const size_t length = random() % 3 == 0 ? random() % 40000 : random() % 64;
    ASSERT_EQ(ReadAt(stream, static_cast<long>(at), SEEK_SET, length), Expected(file, at, length))
        << at << " " << length;
  }
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0) << "the descriptor's position moved";
  std::fclose(stream);
  EXPECT_NE(fcntl(fd, F_GETFD), -1) << "closing the stream closed the descriptor";
  close(fd);
}

INSTANTIATE_TEST_SUITE_P(KnownBytes, PositionedStreamTest, ::testing::Bool());

TEST(PositionedStreamGrowthTest, AFileThatGrewIsReadAsItIsNow) {
  testfs::TempDir dir;
  const std::string path = dir.path() + "/file";
  std::vector<uint8_t> file = Bytes(9000, 2);
  ASSERT_TRUE(testfs::WriteAll(path, file));
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  FILE* stream = OpenPositionedStream(fd);
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(ReadAt(stream, 8500, SEEK_SET, 1000), Expected(file, 8500, 1000));

  // The last block was short; what was added behind it since is read, not a stale end.
  const std::vector<uint8_t> more = Bytes(4000, 3);
  file.insert(file.end(), more.begin(), more.end());
  ASSERT_TRUE(testfs::WriteAll(path, file));
  EXPECT_EQ(ReadAt(stream, 8500, SEEK_SET, 1000), Expected(file, 8500, 1000));
  std::fclose(stream);
  close(fd);
}

}  // namespace
