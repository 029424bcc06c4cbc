// The Win32 file behaviour the engines rely on. The same test runs on Windows (Wine) and
// against our native layer, so the two are held to one behaviour.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/win32_api.h"
#include "tests/support/test_files.h"

namespace {

class Win32Files : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("data.bin");
    std::vector<uint8_t> bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(testfs::WriteAll(path_, bytes));
  }
  void TearDown() override { SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL); }

  HANDLE Open(DWORD access, DWORD share) {
    return CreateFileA(path_.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
  }

  testfs::TempDir dir_;
  std::string path_;
};

}  // namespace

TEST_F(Win32Files, AbsoluteSeeksAndShortReads) {
  HANDLE h = Open(GENERIC_READ, FILE_SHARE_READ);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(SetFilePointer(h, 990, nullptr, FILE_BEGIN), 990u);
  uint8_t buf[64];
  DWORD got = 1234;
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));
  EXPECT_EQ(got, 10u);  // a short read is visible in the count, not a failure
  EXPECT_EQ(buf[0], 990 % 256);

  // Past the end the seek lands and the read that follows returns nothing.
  EXPECT_EQ(SetFilePointer(h, 0x7FFFFFF0, nullptr, FILE_BEGIN), 0x7FFFFFF0u);
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));
  EXPECT_EQ(got, 0u);

  // Without a high part the distance is signed: 2^31 and more fail, and stay put.
  EXPECT_EQ(SetFilePointer(h, 10, nullptr, FILE_BEGIN), 10u);
  SetLastError(0);
  EXPECT_EQ(SetFilePointer(h, static_cast<LONG>(0xFFFFFFFFu), nullptr, FILE_BEGIN),
            INVALID_SET_FILE_POINTER);
  EXPECT_NE(GetLastError(), 0u);
  EXPECT_TRUE(ReadFile(h, buf, 1, &got, nullptr));
  EXPECT_EQ(buf[0], 10);

  // With a high part, 0xFFFFFFFF itself is a position: the low result equals the failure
  // value, and only the last error tells them apart.
  LONG high = 0;
  SetLastError(1234);
  EXPECT_EQ(SetFilePointer(h, static_cast<LONG>(0xFFFFFFFFu), &high, FILE_BEGIN), 0xFFFFFFFFu);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_TRUE(CloseHandle(h));
}

TEST_F(Win32Files, ReadOnlyAttributeForbidsWriting) {
  ASSERT_TRUE(SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(GetFileAttributesA(path_.c_str()) & FILE_ATTRIBUTE_READONLY);
  if (testfs::WineRunsAsRoot()) {
    std::printf("note: Wine runs as root here; the read-only attribute cannot hold\n");
  } else {
    EXPECT_EQ(Open(GENERIC_READ | GENERIC_WRITE, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  HANDLE reader = Open(GENERIC_READ, FILE_SHARE_READ);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);

  ASSERT_TRUE(SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_FALSE(GetFileAttributesA(path_.c_str()) & FILE_ATTRIBUTE_READONLY);
  HANDLE writer = Open(GENERIC_READ | GENERIC_WRITE, 0);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(writer, "xy", 2, &written, nullptr));
  EXPECT_EQ(written, 2u);
  CloseHandle(writer);
  EXPECT_EQ(GetFileAttributesA(dir_.File("absent").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Columns: the holder's access and share mode, the second open's, whether it succeeds.
struct ShareCase {
  const char* name;
  DWORD holderAccess, holderShare, access, share;
  bool opens;
};

TEST_F(Win32Files, ShareModes) {
  const DWORD kRead = GENERIC_READ;
  const DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
  const ShareCase cases[] = {
      {"reader beside a reader that shares reading", kRead, FILE_SHARE_READ, kRead, FILE_SHARE_READ,
       true},
      {"exclusive writer beside a reader", kRead, FILE_SHARE_READ, kReadWrite, 0, false},
      {"reader beside an exclusive holder", kRead, 0, kRead, FILE_SHARE_READ, false},
      {"exclusive writer beside an exclusive holder", kReadWrite, 0, kReadWrite, 0, false},
  };
  for (const ShareCase& c : cases) {
    HANDLE holder = Open(c.holderAccess, c.holderShare);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << c.name;
    HANDLE second = Open(c.access, c.share);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.opens) << c.name;
    if (second != INVALID_HANDLE_VALUE) {
      CloseHandle(second);
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << c.name;
    }
    CloseHandle(holder);
    HANDLE after = Open(c.access, c.share);  // the holder gone, the open succeeds
    EXPECT_NE(after, INVALID_HANDLE_VALUE) << c.name;
    CloseHandle(after);
  }
}
