// The process enumerators: for real against the prefix's processes, and against the fake
// process functions (fake_process_api.h) for what the system will not do on request.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shell/process_list.h"
#include "shell/psapi_process_enum.h"
#include "shell/toolhelp_process_enum.h"
#include "tests/shell/fake_process_api.h"
#include "tests/shell/process_probe.h"

namespace {

const char kFakeDll[] = "qc_fake_process_api.dll";
const char kPartialFakeDll[] = "qc_fake_process_api_partial.dll";
const char kMissingDll[] = "qc_no_such_library.dll";

// The enumerators over a module of the test's choice.
class CTestToolhelpEnum : public CToolhelpProcessEnum {
 public:
  explicit CTestToolhelpEnum(const char* module) : CToolhelpProcessEnum(module, module) {}
};
class CTestPsapiEnum : public CPsapiProcessEnum {
 public:
  explicit CTestPsapiEnum(const char* library) : CPsapiProcessEnum(library) {}
};

enum EnumKind { TOOLHELP, PSAPI };
const char* KindName(EnumKind kind) { return kind == TOOLHELP ? "tool-help" : "PSAPI"; }

std::unique_ptr<CProcessEnum> MakeEnum(EnumKind kind, const char* module) {
  if (kind == TOOLHELP) return std::unique_ptr<CProcessEnum>(new CTestToolhelpEnum(module));
  return std::unique_ptr<CProcessEnum>(new CTestPsapiEnum(module));
}

struct Delivered {
  DWORD id;
  std::string path;
};

std::vector<Delivered> Walk(CProcessEnum& walk) {
  std::vector<Delivered> all;
  DWORD id = 0;
  char path[260];
  while (walk.NextProcess(id, path, sizeof path) && all.size() < 2000) {
    path[sizeof path - 1] = '\0';
    all.push_back({id, path});
  }
  return all;
}

std::vector<Delivered> SnapshotAndWalk(CProcessEnum& walk) {
  walk.TakeSnapshot();
  EXPECT_TRUE(walk.FirstProcess());
  return Walk(walk);
}

// Loads the fake for the life of the object, so that the enumerators find it set up.
class CFakeApi {
 public:
  CFakeApi() : m_module(LoadLibraryA(kFakeDll)) {}
  ~CFakeApi() {
    if (m_module != nullptr) FreeLibrary(m_module);
  }
  bool Loaded() const { return m_module != nullptr; }
  void SetSnapshot(const std::vector<FakeProcessEntry>& entries, bool fail = false) {
    Get<PFN_FAKESETSNAPSHOT>("FakeSetSnapshot")(entries.data(), static_cast<DWORD>(entries.size()),
                                                fail);
  }
  HANDLE LastSnapshot() { return Get<PFN_FAKELASTSNAPSHOT>("FakeLastSnapshot")(); }
  void SetProcesses(const std::vector<DWORD>& ids, DWORD reportedBytes = 0, bool fail = false,
                    DWORD failModulesCall = 0) {
    Get<PFN_FAKESETPROCESSES>("FakeSetProcesses")(ids.data(), static_cast<DWORD>(ids.size()),
                                                  reportedBytes, fail, failModulesCall);
  }

 private:
  template <typename F>
  F Get(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
  }
  HMODULE m_module;
};

FakeProcessEntry Entry(DWORD id, const char* name) {
  FakeProcessEntry entry = {};
  entry.processId = id;
  std::strncpy(entry.exeFile, name, sizeof entry.exeFile);
  return entry;
}

bool HandleIsOpen(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != FALSE;
}

// --- the real system -------------------------------------------------------------------------

TEST(PsapiProcessEnum, ListsTheRunningProcessesWithTheirFullPaths) {
  CPsapiProcessEnum walk;
  std::vector<Delivered> all = SnapshotAndWalk(walk);
  ASSERT_GT(all.size(), 1u);
  int self = 0;
  for (const Delivered& p : all) {
    if (p.id == GetCurrentProcessId()) {
      ++self;
      EXPECT_EQ(OwnPath(), p.path);
    }
  }
  EXPECT_EQ(1, self) << "the test program itself, once";
  // The prefix's own services run from its system folder.
  bool sawSystemProcess = false;
  for (const Delivered& p : all)
    sawSystemProcess |= _stricmp(p.path.c_str(), "C:\\windows\\system32\\services.exe") == 0;
  EXPECT_TRUE(sawSystemProcess);
}

TEST(PsapiProcessEnum, WalksTheSameSnapshotAgainFromFirstProcess) {
  CPsapiProcessEnum walk;
  std::vector<Delivered> first = SnapshotAndWalk(walk);
  ASSERT_TRUE(walk.FirstProcess());
  std::vector<Delivered> again = Walk(walk);
  ASSERT_EQ(first.size(), again.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].id, again[i].id);
}

TEST(ProcessList, ChoosesPsapiOnTheNtFamily) {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExA(&version));
  ASSERT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_NT), version.dwPlatformId);

  CProcessList list;
  EXPECT_NE(nullptr, dynamic_cast<const CPsapiProcessEnum*>(list.Enumerator()));
  ASSERT_TRUE(list.StartWalk());
  DWORD id = 0;
  char path[260];
  bool sawSelf = false;
  while (list.NextProcess(id, path, sizeof path)) sawSelf |= id == GetCurrentProcessId();
  EXPECT_TRUE(sawSelf);
}

TEST(ToolhelpProcessEnum, FindsTheLoadedKernel32AndLeavesItLoaded) {
  HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  ASSERT_NE(nullptr, kernel);
  {
    CToolhelpProcessEnum walk;
    EXPECT_FALSE(SnapshotAndWalk(walk).empty());
  }
  EXPECT_EQ(kernel, GetModuleHandleA("KERNEL32.DLL"));
}

// --- the library the functions come from ----------------------------------------------------

// An enumerator frees only what it loaded itself: with the fake loaded before, the enumerator
// must leave it loaded (tool-help finds it without loading, PSAPI loads it once more and frees
// that once); with nothing loaded before, it must be gone afterwards.
TEST(ProcessEnumLibrary, IsFreedOnlyWhenTheEnumeratorLoadedIt) {
  for (EnumKind kind : {TOOLHELP, PSAPI}) {
    for (bool loadedBefore : {true, false}) {
      SCOPED_TRACE(std::string(KindName(kind)) +
                   (loadedBefore ? ", loaded before" : ", not loaded"));
      ASSERT_EQ(nullptr, GetModuleHandleA(kFakeDll));
      HMODULE before = loadedBefore ? LoadLibraryA(kFakeDll) : nullptr;
      ASSERT_EQ(loadedBefore, before != nullptr);
      {
        std::unique_ptr<CProcessEnum> walk = MakeEnum(kind, kFakeDll);
        EXPECT_NE(nullptr, GetModuleHandleA(kFakeDll)) << "in use while the enumerator lives";
      }
      EXPECT_EQ(loadedBefore, GetModuleHandleA(kFakeDll) != nullptr);
      if (before != nullptr) FreeLibrary(before);
    }
  }
}

// A library that is missing or lacks one of the three functions gives a walk without processes.
TEST(ProcessEnumLibrary, MissingLibraryOrFunctionYieldsNoProcess) {
  CFakeApi fake;  // the complete fake is loaded too, so a lookup there would show
  ASSERT_TRUE(fake.Loaded());
  fake.SetSnapshot({Entry(4, "a.exe")});
  fake.SetProcesses({GetCurrentProcessId()});
  for (EnumKind kind : {TOOLHELP, PSAPI}) {
    for (const char* module : {kMissingDll, kPartialFakeDll}) {
      SCOPED_TRACE(std::string(KindName(kind)) + " over " + module);
      std::unique_ptr<CProcessEnum> walk = MakeEnum(kind, module);
      EXPECT_FALSE(walk->TakeSnapshot());
      EXPECT_TRUE(walk->FirstProcess());
      DWORD id = 0;
      char path[260];
      EXPECT_FALSE(walk->NextProcess(id, path, sizeof path));
    }
    // The same walk over the complete fake does deliver, so the cases above show the gap.
    std::unique_ptr<CProcessEnum> walk = MakeEnum(kind, kFakeDll);
    EXPECT_EQ(1u, SnapshotAndWalk(*walk).size()) << KindName(kind);
  }
}

// --- tool-help over the fake ----------------------------------------------------------------

TEST(ToolhelpProcessEnum, DeliversEachEntryOnceInOrderThenStops) {
  CFakeApi fake;
  ASSERT_TRUE(fake.Loaded());
  fake.SetSnapshot({Entry(8, "C:\\A\\one.exe"), Entry(12, "two.exe"), Entry(16, "three.exe")});
  CTestToolhelpEnum walk(kFakeDll);
  std::vector<Delivered> all = SnapshotAndWalk(walk);
  ASSERT_EQ(3u, all.size());
  EXPECT_EQ(8u, all[0].id);
  EXPECT_EQ("C:\\A\\one.exe", all[0].path);
  EXPECT_EQ(12u, all[1].id);
  EXPECT_EQ("two.exe", all[1].path);
  EXPECT_EQ(16u, all[2].id);
  EXPECT_EQ("three.exe", all[2].path);
  // Walked again without a new snapshot: the same entries.
  ASSERT_TRUE(walk.FirstProcess());
  EXPECT_EQ(3u, Walk(walk).size());
}

TEST(ToolhelpProcessEnum, EmptyOrFailedSnapshotYieldsNoProcess) {
  CFakeApi fake;
  ASSERT_TRUE(fake.Loaded());
  for (bool fail : {false, true}) {
    fake.SetSnapshot(
        fail ? std::vector<FakeProcessEntry>{Entry(8, "a.exe")} : std::vector<FakeProcessEntry>{},
        fail);
    CTestToolhelpEnum walk(kFakeDll);
    EXPECT_EQ(!fail, walk.TakeSnapshot());
    EXPECT_TRUE(walk.FirstProcess());
    DWORD id = 0;
    char path[260];
    EXPECT_FALSE(walk.NextProcess(id, path, sizeof path)) << (fail ? "failed" : "empty");
  }
}

TEST(ToolhelpProcessEnum, ClosesEverySnapshotItTook) {
  CFakeApi fake;
  ASSERT_TRUE(fake.Loaded());
  fake.SetSnapshot({Entry(8, "a.exe")});
  HANDLE first = nullptr, second = nullptr;
  {
    CTestToolhelpEnum walk(kFakeDll);
    ASSERT_TRUE(walk.TakeSnapshot());
    first = fake.LastSnapshot();
    ASSERT_TRUE(walk.TakeSnapshot());
    second = fake.LastSnapshot();
    // An open handle's value is never given out again, so a reused value shows it closed too.
    EXPECT_TRUE(first == second || !HandleIsOpen(first)) << "replaced by the second snapshot";
    EXPECT_TRUE(HandleIsOpen(second));
  }
  EXPECT_FALSE(HandleIsOpen(second)) << "closed with the enumerator";
}

// The name is copied like strncpy: at most pathSize bytes, the rest zero-filled, and nothing
// read beyond the entry's 260 bytes even when they hold no NUL.
TEST(ToolhelpProcessEnum, CopiesTheNameWithinBothBuffers) {
  CFakeApi fake;
  ASSERT_TRUE(fake.Loaded());
  FakeProcessEntry full = {};
  full.processId = 20;
  std::memset(full.exeFile, 'f', sizeof full.exeFile);
  fake.SetSnapshot({Entry(8, "abcdefgh"), Entry(12, "ab"), full});
  CTestToolhelpEnum walk(kFakeDll);
  walk.TakeSnapshot();
  walk.FirstProcess();
  DWORD id = 0;
  char path[300];

  std::memset(path, 'X', sizeof path);
  ASSERT_TRUE(walk.NextProcess(id, path, 5));
  EXPECT_EQ(0, std::memcmp(path, "abcde", 5)) << "cut at 5 bytes, without a NUL";
  EXPECT_EQ('X', path[5]);

  std::memset(path, 'X', sizeof path);
  ASSERT_TRUE(walk.NextProcess(id, path, 6));
  EXPECT_EQ(0, std::memcmp(path, "ab\0\0\0\0X", 7)) << "zero-filled to 6 bytes";

  std::memset(path, 'X', sizeof path);
  ASSERT_TRUE(walk.NextProcess(id, path, sizeof path));
  EXPECT_EQ(20u, id);
  EXPECT_EQ(std::string(260, 'f'), std::string(path, 260));
  for (size_t i = 260; i < sizeof path; ++i) ASSERT_EQ('\0', path[i]) << i;
}

// --- PSAPI over the fake --------------------------------------------------------------------

TEST(PsapiProcessEnum, FailedEnumerationYieldsNoProcess) {
  CFakeApi fake;
  ASSERT_TRUE(fake.Loaded());
  fake.SetProcesses({GetCurrentProcessId()}, 0, true);
  CTestPsapiEnum walk(kFakeDll);
  EXPECT_FALSE(walk.TakeSnapshot());
  EXPECT_TRUE(SnapshotAndWalk(walk).empty());
}

// Only 512 ids fit; a count that claims more than the array holds is not believed.
TEST(PsapiProcessEnum, WalksAtMostTheFirst512Ids) {
  CFakeApi fake;
  ASSERT_TRUE(fake.Loaded());
  std::vector<DWORD> ids(600, GetCurrentProcessId());
  for (DWORD reportedBytes : {0u, 600u * 4u, 0xFFFFFFFCu}) {
    fake.SetProcesses(ids, reportedBytes);
    CTestPsapiEnum walk(kFakeDll);
    EXPECT_EQ(512u, SnapshotAndWalk(walk).size()) << "reported bytes " << reportedBytes;
  }
}

// A process that cannot be opened, or whose modules cannot be read, still yields its id; its
// path is empty rather than the one of the process before it.
TEST(PsapiProcessEnum, UnqueryableProcessKeepsItsIdAndGetsNoPath) {
  CFakeApi fake;
  ASSERT_TRUE(fake.Loaded());
  DWORD self = GetCurrentProcessId();
  const DWORD noSuchProcess = 0xFFFFFFF0;
  // Module reads: the 1st for entry 0, none for entry 1 (cannot be opened), the 2nd (failing)
  // for entry 2, the 3rd for entry 3.
  fake.SetProcesses({self, noSuchProcess, self, self}, 0, false, 2);
  CTestPsapiEnum walk(kFakeDll);
  std::vector<Delivered> all = SnapshotAndWalk(walk);
  std::string ownFakePath = "C:\\fake\\" + std::to_string(self) + ".exe";
  ASSERT_EQ(4u, all.size());
  EXPECT_EQ(ownFakePath, all[0].path);
  EXPECT_EQ(noSuchProcess, all[1].id);
  EXPECT_EQ("", all[1].path);
  EXPECT_EQ(self, all[2].id);
  EXPECT_EQ("", all[2].path);
  EXPECT_EQ(ownFakePath, all[3].path);
}

}  // namespace
