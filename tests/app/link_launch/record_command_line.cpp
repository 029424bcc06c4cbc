// Stands in for a browser in the link-launching tests: writes its own command line, followed
// by a line feed that marks the end, to the file named by QC_RECORD_FILE.
#include <windows.h>

#include <cstdio>

int main() {
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("QC_RECORD_FILE", path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 2;
  FILE* f = std::fopen(path, "wb");
  if (!f) return 1;
  std::fprintf(f, "%s\n", GetCommandLineA());
  return std::fclose(f) == 0 ? 0 : 1;
}
