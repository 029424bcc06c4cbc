// A worker's batch of files through its ring: the opens below the folders of this thread's
// table, the first bytes, the header blocks and the closes of the whole batch go to the
// kernel together, a wait for each step instead of a system call for each file; then the
// files are examined one after another, in the batch's order, as ExamineFile examines them
// (the same steps after the reads), so both give the same outcomes.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cli/file_examiner.h"
#include "cli/file_opener.h"
#include "cli/file_outcome.h"
#include "cli/file_start.h"
#include "cli/read_ring.h"
#include "cli/walk_items.h"

// What one thread keeps from batch to batch.
class CBatchExaminer {
 public:
  // `firstBlocks`: room for kWalkBatchSize blocks of kFirstBlockSize bytes, the caller's, for
  // as long as the examiner is used.
  explicit CBatchExaminer(uint8_t* firstBlocks);
  CBatchExaminer(const CBatchExaminer&) = delete;
  CBatchExaminer& operator=(const CBatchExaminer&) = delete;

  using Take = std::function<void(const WalkFile& file, const FileOutcome& outcome)>;
  // Every file of `files` to `take`, in their order, through `ring`, the calling thread's
  // (one that has not failed); `stop` is asked before each one is examined, and true leaves
  // the rest (a repair under way is finished first). A file of a folder of another thread's
  // table is opened through `opener`, one call.
  void Examine(CReadRing* ring, const ExamineSettings& settings, const FileBatch& files,
               CFileOpener* opener, const std::function<bool()>& stop, const Take& take);

  // Bytes the ring's reads gave, which /proc/self/io does not count, since the last call.
  uint64_t TakeBytesRead();

 private:
  struct Entry {
    Entry(const WalkFile* walked, uint8_t* first, uint8_t* header)
        : file(walked), start(first, header) {}
    const WalkFile* file;
    int fd = -1;
    bool settled = false;
    // Its fstat found it met for the first time (which the walk then remembers).
    bool metFirst = false;
    bool openAgain = false;  // the ring could not open it now (see RingCouldNotNow)
    FileOutcome outcome;
    uint32_t wanted = 0;        // of the read in flight
    uint64_t headerOffset = 0;  // of the header block's read in flight
    FileStart start;
  };
  enum Step : uint64_t { kOpen, kFirstBlock, kHeaderBlock };
  static uint64_t Tag(size_t index, Step step) { return index * 4 + step; }

  // At most kWalkBatchSize files, in three waits at most.
  void ExamineSome(const WalkFile* files, size_t count, const ExamineSettings& settings,
                   CFileOpener* opener, const std::function<bool()>& stop, const Take& take);
  // The files under way one system call at a time, after the ring failed.
  void ExamineOneByOne(const ExamineSettings& settings, CFileOpener* opener,
                       const std::function<bool()>& stop, const Take& take);
  void Open(CFileOpener* opener);
  void OpenAgainWhereAsked(CFileOpener* opener);
  void ReadFirstBlocks(const ExamineSettings& settings);
  bool ReadHeaderBlocks();  // true when it prepared a read
  uint8_t* HeaderBlock(size_t index);
  // Waits for the ring and hands each result to its entry.
  void Wait(const ExamineSettings& settings);
  void Settle(Entry* entry, FileOutcome::Kind kind);

  CReadRing* m_ring = nullptr;  // the one of the batch under way
  uint8_t* m_firstBlocks;
  // Made the first time a file needs one (its PE headers lie beyond its first block).
  std::unique_ptr<uint8_t[]> m_headerBlocks[kWalkBatchSize];
  std::vector<Entry> m_entries;  // one per file under way
  std::vector<RingResult> m_results;
  uint64_t m_bytesRead = 0;
};
