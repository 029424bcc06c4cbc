#include "cli/file_examiner.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  COpenFile(const WalkFile& file, CFileOpener* opener) : m_fd(OpenWalkFile(file, opener)) {}
  ~COpenFile() {
    if (m_fd >= 0) close(m_fd);
  }
  COpenFile(const COpenFile&) = delete;
  COpenFile& operator=(const COpenFile&) = delete;
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

// The first block and, when it is wanted, the header block; false when a read failed or came
// back short.
bool ReadStart(int fd, const struct stat& st, FileStart* start) {
  const uint32_t wanted = FirstBlockLength(st.st_size);
  if (wanted != 0 && !ReadWhole(ReadAt(fd, start->first, wanted, 0), wanted)) return false;
  start->firstLength = wanted;
  uint64_t offset = 0;
  uint32_t length = 0;
  if (!HeaderBlockWanted(*start, st.st_size, &offset, &length)) return true;
  if (!ReadWhole(ReadAt(fd, start->header, length, offset), length)) return false;
  start->headerOffset = offset;
  start->headerLength = length;
  return true;
}

}  // namespace

int OpenWalkFile(const WalkFile& file, CFileOpener* opener) {
  // An operand is the path it was given as.
  if (!file.folder) return open(file.path.c_str(), kFileOpenFlags);
  // A file of a listing: by its name (one component, never a link) from the folder it was
  // listed in, held since, never by its path, whose folders may have been swapped for links
  // to elsewhere since.
  CFileOpener own;
  return (opener != nullptr ? opener : &own)->OpenBelow(*file.folder, file.Name(), kFileOpenFlags);
}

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

bool SettledByStat(const WalkFile& file, bool statOk, const struct stat& st,
                   const ExamineSettings& settings, FileOutcome* outcome) {
  if (!statOk) {
    outcome->kind = FileOutcome::kUnreadable;
    return true;
  }
  if (!S_ISREG(st.st_mode)) {
    outcome->kind = FileOutcome::kNotRegular;
    return true;
  }
  for (const auto& output : settings.outputs) {
    if (output.first == st.st_dev && output.second == st.st_ino) {
      outcome->kind = FileOutcome::kOwnOutput;
      return true;
    }
  }
  if (!file.metOnce && settings.firstMeeting && !settings.firstMeeting(st)) {
    outcome->kind = FileOutcome::kMetBefore;
    return true;
  }
  outcome->bytes = static_cast<uint64_t>(st.st_size);
  outcome->names = static_cast<uint64_t>(st.st_nlink);
  return false;
}

FileOutcome ExamineFile(const WalkFile& file, const ExamineSettings& settings,
                        CFileOpener* opener) {
  FileOutcome outcome;
  COpenFile opened(file, opener);
  struct stat st;
  const bool statOk = opened.fd() >= 0 && fstat(opened.fd(), &st) == 0;
  if (SettledByStat(file, statOk, st, settings, &outcome)) return outcome;
  uint8_t first[kFirstBlockSize];
  uint8_t header[kHeaderBlockSize];
  FileStart start(first, header);
  if (!ReadStart(opened.fd(), st, &start)) {
    outcome.kind = FileOutcome::kUnreadable;
    return outcome;
  }
  return ExamineStartedFile(file, opened.fd(), start, settings, outcome);
}

FileOutcome ExamineStartedFile(const WalkFile& file, int fd, const FileStart& start,
                               const ExamineSettings& settings, FileOutcome outcome) {
  // Both engines begin with the DOS header: a file of fewer than its 64 bytes, or one that
  // does not start with "MZ" (or "ZM", which variant A also takes), is not infected for
  // either of them. Such a file, most of a volume, is settled by its first block.
  if (StartsNoProgram(start.first, start.firstLength)) return outcome;

  // The engines take a name. Without /proc/thread-self no name gives them exactly the file
  // open here (its path may lead elsewhere by now): they then only read through this
  // descriptor, and nothing is repaired.
  char alias[32];
  std::snprintf(alias, sizeof alias, "/proc/thread-self/fd/%d", fd);
  const char* enginePath = settings.useFdAlias ? alias : nullptr;

  // Look first, without changing anything, through this one open: most files are clean, and
  // for them the engines' own opens are most of the cost. The shared lock is the one an
  // engine's read-only open takes; when it is refused, the engines' opens decide as always
  // (and without a name for them, they would be refused too).
  // Reporting only, both variants are looked for in every file; before a repair, the
  // per-file order is enough to tell whether there is anything to repair.
  KnownExtent known[2];
  const size_t knownCount = HeaderExtents(start, known);
  const bool locked = flock(fd, LOCK_SH | LOCK_NB) == 0;
  FileCheck found = {VERDICT_UNREADABLE, true, VERDICT_UNREADABLE};
  if (!settings.repair) {
    if (locked) found = DetectEveryVariantInOpenFile(fd, known, knownCount);
    if (!locked && enginePath != nullptr) found = DetectEveryVariant(enginePath);
  } else {
    if (locked) found = DetectInOpenFile(fd, known, knownCount);
    if (!locked && enginePath != nullptr) found = CheckFile(enginePath, DetectingEngines());
  }
  // A repair takes an exclusive lock of its own, which this one would refuse.
  if (locked) flock(fd, LOCK_UN);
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
      !BackupCopy(fd, settings.backup->fd(), file.Relative(), *settings.backupCalls)) {
    outcome.backupFailed = true;
    TakeCheck(found, true, &outcome);  // every finding "unable to clean"
    return outcome;
  }
  // The repairing engines detect again: what they repair is what they find.
  RepairInRounds(enginePath, RepairingEngines(), DetectingEngines(), &outcome);
  return outcome;
}

ssize_t ReadAt(int fd, uint8_t* buffer, uint32_t length, uint64_t offset) {
  ssize_t got;
  do {
    got = pread(fd, buffer, length, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got;
}
