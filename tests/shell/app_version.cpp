// Sets or removes the Windows version that the Wine prefix reports to one program:
//   shell_app_version set <program.exe> <version>   (win98, win31, ...)
//   shell_app_version remove <program.exe>
// The shell tests use it as a CTest fixture around the test programs that must see another
// platform family; other programs of the suite keep the prefix's default.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: shell_app_version set|remove PROGRAM [VERSION]\n");
    return 2;
  }
  std::string key = std::string("Software\\Wine\\AppDefaults\\") + argv[2];
  if (std::strcmp(argv[1], "remove") == 0) {
    LONG result = RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND ? 0 : 1;
  }
  if (std::strcmp(argv[1], "set") != 0 || argc < 4) return 2;
  HKEY handle = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &handle, nullptr) != ERROR_SUCCESS)
    return 1;
  const char* version = argv[3];
  LONG result = RegSetValueExA(handle, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                               static_cast<DWORD>(std::strlen(version) + 1));
  RegCloseKey(handle);
  return result == ERROR_SUCCESS ? 0 : 1;
}
