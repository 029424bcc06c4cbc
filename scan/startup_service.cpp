#include "scan/startup_service.h"

#include <windows.h>

#include "platform/system_function.h"
#include "scan/startup_files.h"

const char kStartupServiceName[] = "QuelderCleanStartup";
const char kStartupServiceKey[] = "SYSTEM\\CurrentControlSet\\Services\\QuelderCleanStartup";

namespace {

// The service calls, from advapi32.dll, looked up at run time: the 95/98/Me family has no
// services, and a program that imported them might not start there.
struct ServiceCalls {
  SC_HANDLE(WINAPI* openManager)(LPCSTR machine, LPCSTR database, DWORD access);
  SC_HANDLE(WINAPI* create)
  (SC_HANDLE manager, LPCSTR name, LPCSTR shown, DWORD access, DWORD type, DWORD start,
   DWORD errors, LPCSTR program, LPCSTR group, LPDWORD tag, LPCSTR dependencies, LPCSTR account,
   LPCSTR password);
  SC_HANDLE(WINAPI* open)(SC_HANDLE manager, LPCSTR name, DWORD access);
  BOOL(WINAPI* change)
  (SC_HANDLE service, DWORD type, DWORD start, DWORD errors, LPCSTR program, LPCSTR group,
   LPDWORD tag, LPCSTR dependencies, LPCSTR account, LPCSTR password, LPCSTR shown);
  BOOL(WINAPI* remove)(SC_HANDLE service);
  BOOL(WINAPI* close)(SC_HANDLE handle);
  BOOL(WINAPI* dispatch)(const SERVICE_TABLE_ENTRYA* table);
  SERVICE_STATUS_HANDLE(WINAPI* registerHandler)(LPCSTR name, LPHANDLER_FUNCTION handler);
  BOOL(WINAPI* setStatus)(SERVICE_STATUS_HANDLE handle, LPSERVICE_STATUS status);
};

const ServiceCalls* Calls() {
  static bool found = false;
  static const ServiceCalls calls = [] {
    ServiceCalls c = {};
    HMODULE advapi = LoadLibraryA("advapi32.dll");
    found = FindSystemFunction(advapi, "OpenSCManagerA", &c.openManager) &&
            FindSystemFunction(advapi, "CreateServiceA", &c.create) &&
            FindSystemFunction(advapi, "OpenServiceA", &c.open) &&
            FindSystemFunction(advapi, "ChangeServiceConfigA", &c.change) &&
            FindSystemFunction(advapi, "DeleteService", &c.remove) &&
            FindSystemFunction(advapi, "CloseServiceHandle", &c.close) &&
            FindSystemFunction(advapi, "StartServiceCtrlDispatcherA", &c.dispatch) &&
            FindSystemFunction(advapi, "RegisterServiceCtrlHandlerA", &c.registerHandler) &&
            FindSystemFunction(advapi, "SetServiceStatus", &c.setStatus);
    return c;
  }();
  return found ? &calls : nullptr;
}

class CServiceHandle {
 public:
  explicit CServiceHandle(SC_HANDLE handle) : m_handle(handle) {}
  ~CServiceHandle() {
    if (m_handle != nullptr) Calls()->close(m_handle);
  }
  CServiceHandle(const CServiceHandle&) = delete;
  CServiceHandle& operator=(const CServiceHandle&) = delete;
  SC_HANDLE get() const { return m_handle; }

 private:
  SC_HANDLE m_handle;
};

// The copy of the program on the disk, all of it, before the service names it.
bool CopyProgram(const std::string& program, const std::string& copy) {
  // A step running now holds its program: the one it runs is a copy made the same way.
  if (!CopyFileA(program.c_str(), copy.c_str(), FALSE)) {
    return GetLastError() == ERROR_SHARING_VIOLATION &&
           GetFileAttributesA(copy.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  HANDLE file = CreateFileA(copy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(file) != FALSE;
  return CloseHandle(file) && flushed;
}

bool FlushServiceSettings() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kStartupServiceKey, 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return false;
  const bool flushed = RegFlushKey(key) == ERROR_SUCCESS;
  RegCloseKey(key);
  return flushed;
}

SERVICE_STATUS_HANDLE g_status = nullptr;
void (*g_work)() = nullptr;

void Tell(DWORD state) {
  SERVICE_STATUS status = {};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = 0;  // it takes no orders: a cleaning is never cut short
  Calls()->setStatus(g_status, &status);
}

void WINAPI OnControl(DWORD) {}

void WINAPI ServiceMain(DWORD, LPSTR*) {
  g_status = Calls()->registerHandler(kStartupServiceName, OnControl);
  if (g_status == nullptr) return;
  Tell(SERVICE_RUNNING);
  g_work();
  Tell(SERVICE_STOPPED);
}

}  // namespace

bool InstallStartupStep(const std::string& program) {
  const ServiceCalls* calls = Calls();
  const std::string copy = StartupProgramPath();
  if (calls == nullptr || copy.empty() || !CopyProgram(program, copy)) return false;
  const std::string command = "\"" + copy + "\" " + kStartupStepArgument;
  CServiceHandle manager(
      calls->openManager(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
  if (manager.get() == nullptr) return false;
  CServiceHandle service(calls->create(
      manager.get(), kStartupServiceName, "Quelder Clean: cleaning at startup",
      SERVICE_CHANGE_CONFIG | DELETE, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
      SERVICE_ERROR_NORMAL, command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
  if (service.get() == nullptr) {
    if (GetLastError() != ERROR_SERVICE_EXISTS) return false;
    // Set up by an earlier scan: it is made to run this copy, at every start, once more.
    CServiceHandle existing(calls->open(manager.get(), kStartupServiceName, SERVICE_CHANGE_CONFIG));
    if (existing.get() == nullptr ||
        !calls->change(existing.get(), SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                       SERVICE_ERROR_NORMAL, command.c_str(), nullptr, nullptr, nullptr, nullptr,
                       nullptr, "Quelder Clean: cleaning at startup")) {
      return false;
    }
  }
  return FlushServiceSettings();
}

void RemoveStartupStep() {
  const ServiceCalls* calls = Calls();
  if (calls == nullptr) return;
  CServiceHandle manager(calls->openManager(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (manager.get() == nullptr) return;
  CServiceHandle service(calls->open(manager.get(), kStartupServiceName, DELETE));
  if (service.get() != nullptr) calls->remove(service.get());
}

bool RunAsStartupService(void (*work)()) {
  const ServiceCalls* calls = Calls();
  if (calls == nullptr) return false;
  g_work = work;
  static char name[] = "QuelderCleanStartup";
  const SERVICE_TABLE_ENTRYA table[] = {{name, ServiceMain}, {nullptr, nullptr}};
  // Returns once the service has stopped; fails at once when no service manager started this
  // process.
  return calls->dispatch(table) != FALSE;
}
