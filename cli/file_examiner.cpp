#include "cli/file_examiner.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "cli/backup_copy.h"
#include "cli/repair_rounds.h"
#include "cli/thread_engines.h"
#include "engines/common/pe_format.h"
#include "scan/file_check.h"
#include "scan/no_program.h"

namespace {

// The file is opened here first, without following a link and without blocking, and checked
// to be a regular file; the engines then open it again through /proc/thread-self/fd/N (the
// thread's own table: see CDescriptorTable), which names exactly this file. So a file swapped
// for a FIFO or a link after the walk saw it is never opened by an engine, and a path longer
// than the engines' 259 characters is still examined.
class COpenFile {
 public:
  COpenFile(const WalkFile& file, CFileOpener* opener) : m_fd(Open(file, opener)) {}
  ~COpenFile() {
    if (m_fd >= 0) close(m_fd);
  }
  COpenFile(const COpenFile&) = delete;
  COpenFile& operator=(const COpenFile&) = delete;
  int fd() const { return m_fd; }

 private:
  static int Open(const WalkFile& file, CFileOpener* opener) {
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // An operand is the path it was given as.
    if (!file.folder) return open(file.path.c_str(), kFlags);
    // A file of a listing: by its name (one component, never a link) from the folder it was
    // listed in, held since, never by its path, whose folders may have been swapped for links
    // to elsewhere since.
    CFileOpener own;
    return (opener != nullptr ? opener : &own)->OpenBelow(*file.folder, file.Name(), kFlags);
  }

  int m_fd;
};

// Both engines begin with the DOS header: a file of fewer than its 64 bytes, or one that
// does not start with "MZ" (or "ZM", which variant A also takes), is not infected for either
// of them. Such a file, most of a volume, is settled with the bytes this open reads, without
// the engines' two more opens. A read that fails leaves the question to the engines.
bool CannotBeAProgram(int fd, const struct stat& st) {
  uint8_t start[kDosHeaderSize];
  const size_t wanted = st.st_size < static_cast<off_t>(sizeof start)
                            ? static_cast<size_t>(st.st_size)
                            : sizeof start;
  if (pread(fd, start, wanted, 0) != static_cast<ssize_t>(wanted)) return false;
  return StartsNoProgram(start, wanted);
}

}  // namespace

OwnOutputs OwnOutputsOf(std::initializer_list<FILE*> streams) {
  OwnOutputs outputs;
  for (FILE* stream : streams) {
    struct stat st;
    if (stream != nullptr && fstat(fileno(stream), &st) == 0 && S_ISREG(st.st_mode)) {
      outputs.emplace_back(st.st_dev, st.st_ino);
    }
  }
  return outputs;
}

bool FdAliasAvailable() {
  struct stat st;
  return stat("/proc/thread-self/fd", &st) == 0 && S_ISDIR(st.st_mode);
}

FileOutcome ExamineFile(const WalkFile& file, const ExamineSettings& settings,
                        CFileOpener* opener) {
  FileOutcome outcome;
  COpenFile opened(file, opener);
  struct stat st;
  if (opened.fd() < 0 || fstat(opened.fd(), &st) != 0) {
    outcome.kind = FileOutcome::kUnreadable;
    return outcome;
  }
  if (!S_ISREG(st.st_mode)) {
    outcome.kind = FileOutcome::kNotRegular;
    return outcome;
  }
  for (const auto& output : settings.outputs) {
    if (output.first == st.st_dev && output.second == st.st_ino) {
      outcome.kind = FileOutcome::kOwnOutput;
      return outcome;
    }
  }
  if (!file.metOnce && settings.firstMeeting && !settings.firstMeeting(st)) {
    outcome.kind = FileOutcome::kMetBefore;
    return outcome;
  }
  outcome.bytes = static_cast<uint64_t>(st.st_size);
  outcome.names = static_cast<uint64_t>(st.st_nlink);
  if (CannotBeAProgram(opened.fd(), st)) return outcome;

  // The engines take a name. Without /proc/thread-self no name gives them exactly the file
  // open here (its path may lead elsewhere by now): they then only read through this
  // descriptor, and nothing is repaired.
  char alias[32];
  std::snprintf(alias, sizeof alias, "/proc/thread-self/fd/%d", opened.fd());
  const char* enginePath = settings.useFdAlias ? alias : nullptr;

  // Look first, without changing anything, through this one open: most files are clean, and
  // for them the engines' own opens are most of the cost. The shared lock is the one an
  // engine's read-only open takes; when it is refused, the engines' opens decide as always
  // (and without a name for them, they would be refused too).
  // Reporting only, both variants are looked for in every file; before a repair, the
  // per-file order is enough to tell whether there is anything to repair.
  const bool locked = flock(opened.fd(), LOCK_SH | LOCK_NB) == 0;
  FileCheck found = {VERDICT_UNREADABLE, true, VERDICT_UNREADABLE};
  if (!settings.repair) {
    if (locked) found = DetectEveryVariantInOpenFile(opened.fd());
    if (!locked && enginePath != nullptr) found = DetectEveryVariant(enginePath);
  } else {
    if (locked) found = DetectInOpenFile(opened.fd());
    if (!locked && enginePath != nullptr) found = CheckFile(enginePath, DetectingEngines());
  }
  // A repair takes an exclusive lock of its own, which this one would refuse.
  if (locked) flock(opened.fd(), LOCK_UN);
  if (!settings.repair || !DetectedAny(found)) {
    TakeCheck(found, false, &outcome);
    return outcome;
  }
  if (enginePath == nullptr) {
    outcome.noNameForRepair = true;
    TakeCheck(found, true, &outcome);  // every finding "unable to clean"
    return outcome;
  }
  // Only a file with a backup (when backups are asked for) is repaired. The backup holds the
  // file as it was found, before any round of repair.
  if (settings.backup != nullptr &&
      !BackupCopy(opened.fd(), settings.backup->fd(), file.Relative(), *settings.backupCalls)) {
    outcome.backupFailed = true;
    TakeCheck(found, true, &outcome);  // every finding "unable to clean"
    return outcome;
  }
  // The repairing engines detect again: what they repair is what they find.
  RepairInRounds(enginePath, RepairingEngines(), DetectingEngines(), &outcome);
  return outcome;
}
