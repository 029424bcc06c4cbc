/* Holds a file open from another process, as a running program holds its image, until its
   standard input closes. Usage: hold_file PATH SHARE, where SHARE 1 shares reading and 0
   shares nothing. Prints "held" once the file is open, "failed" if it cannot be opened. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  DWORD share = atoi(argv[2]) ? FILE_SHARE_READ : 0;
  HANDLE h = CreateFileA(argv[1], GENERIC_READ, share, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) {
    puts("failed");
    return 1;
  }
  puts("held");
  fflush(stdout);
  char c;
  while (fread(&c, 1, 1, stdin) == 1) {
  }
  CloseHandle(h);
  return 0;
}
