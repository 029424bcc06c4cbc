#include "cli/batch_examiner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace {

// The ring answers -EAGAIN where it will not wait for a file system that cannot read without
// waiting (some kernels, for files opened O_NONBLOCK), and -ECANCELED where it could not
// start a thread of its own to wait in (a limit on processes, a cold cache): such an answer
// says nothing of the file, and the step is done again as a call of its own.
bool RingCouldNotNow(int result) { return result == -EAGAIN || result == -ECANCELED; }

}  // namespace

CBatchExaminer::CBatchExaminer(uint8_t* firstBlocks) : m_firstBlocks(firstBlocks) {
  m_entries.reserve(kWalkBatchSize);
  m_results.reserve(2 * kWalkBatchSize);
}

uint64_t CBatchExaminer::TakeBytesRead() {
  const uint64_t bytes = m_bytesRead;
  m_bytesRead = 0;
  return bytes;
}

void CBatchExaminer::Settle(Entry* entry, FileOutcome::Kind kind) {
  entry->settled = true;
  entry->outcome.kind = kind;
  if (entry->fd >= 0) m_ring->Close(entry->fd);
  entry->fd = -1;
}

void CBatchExaminer::Wait(const ExamineSettings& settings) {
  m_results.clear();
  m_ring->Wait(&m_results);
  for (const RingResult& done : m_results) {
    Entry& entry = m_entries[done.tag / 4];
    switch (static_cast<Step>(done.tag % 4)) {
      case kOpen: {
        const int result =
            settings.ringOpenFault != nullptr ? settings.ringOpenFault(done.result) : done.result;
        if (result < 0 && done.result >= 0) close(done.result);  // a fault of the tests'
        entry.fd = result >= 0 ? result : -1;
        entry.openAgain = RingCouldNotNow(result);
        break;
      }
      case kFirstBlock:
      case kHeaderBlock: {
        const uint64_t offset = done.tag % 4 == kFirstBlock ? 0 : entry.headerOffset;
        int result = settings.ringReadFault != nullptr
                         ? settings.ringReadFault(done.result, offset, entry.wanted)
                         : done.result;
        // Done again as a call of its own, which the kernel's own count of bytes read has.
        if (RingCouldNotNow(result)) {
          uint8_t* const into =
              done.tag % 4 == kFirstBlock ? entry.start.first : entry.start.header;
          const ssize_t got = ReadAt(entry.fd, into, entry.wanted, offset);
          result = got >= 0 ? static_cast<int>(got) : -errno;
        } else if (result > 0) {
          m_bytesRead += static_cast<uint64_t>(result);
        }
        if (!ReadWhole(result, entry.wanted)) {
          Settle(&entry, FileOutcome::kUnreadable);
        } else if (done.tag % 4 == kFirstBlock) {
          entry.start.firstLength = entry.wanted;
        } else {
          entry.start.headerOffset = entry.headerOffset;
          entry.start.headerLength = entry.wanted;
        }
        break;
      }
    }
  }
}

void CBatchExaminer::Open(CFileOpener* opener) {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    Entry& entry = m_entries[i];
    const WalkFile& file = *entry.file;
    if (!kRingOpensAndCloses) {
      entry.fd = OpenWalkFile(file, opener);
    } else if (!file.folder) {
      m_ring->OpenAt(AT_FDCWD, file.path.c_str(), kFileOpenFlags, Tag(i, kOpen));
    } else if (file.folder->ReachedFromHere()) {
      m_ring->OpenAt(file.folder->fd(), file.Name(), kFileOpenFlags, Tag(i, kOpen));
    } else {
      // Through the owner's /proc/self/task/TID/fd: a ring would hand such an open to a
      // kernel thread of its own (a link in /proc is no cached lookup), which costs more
      // than the call.
      entry.fd = OpenWalkFile(file, opener);
    }
  }
}

void CBatchExaminer::OpenAgainWhereAsked(CFileOpener* opener) {
  for (Entry& entry : m_entries) {
    if (!entry.openAgain) continue;
    entry.openAgain = false;
    entry.fd = OpenWalkFile(*entry.file, opener);
  }
}

void CBatchExaminer::ReadFirstBlocks(const ExamineSettings& settings) {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    Entry& entry = m_entries[i];
    struct stat st;
    const bool statOk = entry.fd >= 0 && fstat(entry.fd, &st) == 0;
    if (SettledByStat(*entry.file, statOk, st, settings, &entry.outcome)) {
      Settle(&entry, entry.outcome.kind);
      continue;
    }
    entry.metFirst = true;
    entry.wanted = FirstBlockLength(st.st_size);
    if (entry.wanted == 0) continue;  // an empty file: nothing to read
    m_ring->Read(entry.fd, entry.start.first, entry.wanted, 0, Tag(i, kFirstBlock));
  }
}

void CBatchExaminer::ExamineOneByOne(const ExamineSettings& settings, CFileOpener* opener,
                                     const std::function<bool()>& stop, const Take& take) {
  // What the ring answered after it failed says nothing about the files: each is examined
  // again, as the thread goes on without its ring.
  for (Entry& entry : m_entries) {
    if (entry.fd >= 0) close(entry.fd);
    entry.fd = -1;
  }
  for (const Entry& entry : m_entries) {
    if (stop()) return;
    // A file already found met for the first time is not asked again: the walk remembers
    // it now, and would answer "met before".
    WalkFile again = *entry.file;
    again.metOnce = again.metOnce || entry.metFirst;
    take(*entry.file, ExamineFile(again, settings, opener));
  }
}

uint8_t* CBatchExaminer::HeaderBlock(size_t index) {
  if (!m_headerBlocks[index])
    m_headerBlocks[index].reset(new (std::nothrow) uint8_t[kHeaderBlockSize]);
  return m_headerBlocks[index].get();
}

bool CBatchExaminer::ReadHeaderBlocks() {
  bool any = false;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    Entry& entry = m_entries[i];
    uint32_t length = 0;
    if (entry.settled || !HeaderBlockWanted(entry.start, static_cast<off_t>(entry.outcome.bytes),
                                            &entry.headerOffset, &length))
      continue;
    // Without room for it, the engines read the headers from the file.
    entry.start.header = HeaderBlock(i);
    if (entry.start.header == nullptr) continue;
    entry.wanted = length;
    m_ring->Read(entry.fd, entry.start.header, length, entry.headerOffset, Tag(i, kHeaderBlock));
    any = true;
  }
  return any;
}

void CBatchExaminer::Examine(CReadRing* ring, const ExamineSettings& settings,
                             const FileBatch& files, CFileOpener* opener,
                             const std::function<bool()>& stop, const Take& take) {
  m_ring = ring;
  for (size_t first = 0; first < files.size() && !stop(); first += kWalkBatchSize) {
    const size_t left = files.size() - first;
    ExamineSome(files.data() + first, left < kWalkBatchSize ? left : kWalkBatchSize, settings,
                opener, stop, take);
  }
}

void CBatchExaminer::ExamineSome(const WalkFile* files, size_t count,
                                 const ExamineSettings& settings, CFileOpener* opener,
                                 const std::function<bool()>& stop, const Take& take) {
  m_entries.clear();
  for (size_t i = 0; i < count; ++i) {
    m_entries.emplace_back(&files[i], m_firstBlocks + i * kFirstBlockSize, nullptr);
  }
  Open(opener);
  Wait(settings);
  OpenAgainWhereAsked(opener);
  if (m_ring->Usable()) ReadFirstBlocks(settings);
  if (m_ring->Usable()) Wait(settings);
  if (m_ring->Usable() && ReadHeaderBlocks()) Wait(settings);
  if (!m_ring->Usable()) return ExamineOneByOne(settings, opener, stop, take);
  size_t next = 0;
  for (; next < m_entries.size() && !stop(); ++next) {
    Entry& entry = m_entries[next];
    if (!entry.settled) {
      entry.outcome =
          ExamineStartedFile(*entry.file, entry.fd, entry.start, settings, entry.outcome);
    }
    take(*entry.file, entry.outcome);
    if (entry.fd >= 0) m_ring->Close(entry.fd);
    entry.fd = -1;
  }
  // Left at a stop: closed unexamined.
  for (; next < m_entries.size(); ++next) {
    if (m_entries[next].fd >= 0) m_ring->Close(m_entries[next].fd);
    m_entries[next].fd = -1;
  }
}
