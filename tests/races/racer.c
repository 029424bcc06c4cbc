/* The other account's part in the link races: swaps folders and files of the tree for links
 * to the same names outside it, by rename and by exchange, while the tool scans the tree.
 * Every swap is undone before the next one, so that between two swaps the tree is whole.
 *
 * Usage: racer CONTROL TREE OUTSIDE
 * CONTROL is a folder of files that steer it: "pause" (it undoes its swap, says "paused" and
 * waits until "pause" is gone), "stop" (it undoes its swap and ends); at its end it writes its
 * counts to "counts". TREE holds d1/, d2/ and f1.exe ... f4.exe; OUTSIDE the same names. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

enum { kDir = 2048, kName = 256, kPath = kDir + kName + 2 };
static char control[kDir], tree[kDir], outside[kDir];
static unsigned long swaps[4];

static int Exchange(const char* a, const char* b) {
  return (int)syscall(SYS_renameat2, AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
}

static void In(char* out, const char* dir, const char* name) {
  snprintf(out, kPath, "%s/%s", dir, name);
}

static int Exists(const char* name) {
  char path[kPath];
  In(path, control, name);
  return access(path, F_OK) == 0;
}

static void Say(const char* name) {
  char path[kPath];
  In(path, control, name);
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) close(fd);
}

static void Unsay(const char* name) {
  char path[kPath];
  In(path, control, name);
  unlink(path);
}

static void Wait(long micros) {
  struct timespec t = {micros / 1000000, (micros % 1000000) * 1000};
  nanosleep(&t, NULL);
}

/* The entry's name swapped for a link to its twin outside by renames: the entry goes aside,
 * the link takes its name, and after a while the entry comes back. */
static void SwapByRename(const char* name) {
  char entry[kPath], aside[kPath], twin[kPath], asideName[kName];
  snprintf(asideName, sizeof asideName, ".%s.aside", name);
  In(entry, tree, name);
  In(aside, tree, asideName);
  In(twin, outside, name);
  if (rename(entry, aside) != 0) return;
  if (symlink(twin, entry) == 0) {
    Wait(rand() % 3000);
    unlink(entry);
  }
  rename(aside, entry);
}

/* The entry exchanged with a link to its twin outside, in one step, and back. */
static void SwapByExchange(const char* name) {
  char entry[kPath], link[kPath], twin[kPath], linkName[kName];
  snprintf(linkName, sizeof linkName, ".%s.link", name);
  In(entry, tree, name);
  In(link, tree, linkName);
  In(twin, outside, name);
  if (access(link, F_OK) != 0 && symlink(twin, link) != 0) return;
  if (Exchange(entry, link) != 0) return;
  Wait(rand() % 3000);
  Exchange(entry, link);
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: racer CONTROL TREE OUTSIDE\n");
    return 2;
  }
  for (int i = 1; i < 4; ++i) {
    if (strlen(argv[i]) >= kDir) {
      fprintf(stderr, "racer: %s: too long\n", argv[i]);
      return 2;
    }
  }
  snprintf(control, sizeof control, "%s", argv[1]);
  snprintf(tree, sizeof tree, "%s", argv[2]);
  snprintf(outside, sizeof outside, "%s", argv[3]);
  srand((unsigned)getpid());
  /* Folders and files, by rename and by exchange. */
  static const char* const kFolders[] = {"d1", "d2"};
  static const char* const kFiles[] = {"f1.exe", "f2.exe", "f3.exe", "f4.exe"};
  while (!Exists("stop")) {
    if (Exists("pause")) {
      Say("paused");
      while (Exists("pause") && !Exists("stop")) Wait(2000);
      Unsay("paused");
      continue;
    }
    const int kind = rand() % 4;
    if (kind == 0) SwapByRename(kFolders[rand() % 2]);
    if (kind == 1) SwapByExchange(kFolders[rand() % 2]);
    if (kind == 2) SwapByRename(kFiles[rand() % 4]);
    if (kind == 3) SwapByExchange(kFiles[rand() % 4]);
    ++swaps[kind];
    Wait(rand() % 2000);
  }
  char path[kPath];
  In(path, control, "counts");
  FILE* counts = fopen(path, "w");
  if (counts != NULL) {
    fprintf(counts,
            "folders renamed %lu, folders exchanged %lu, files renamed %lu, files exchanged %lu\n",
            swaps[0], swaps[1], swaps[2], swaps[3]);
    fclose(counts);
  }
  return 0;
}
