#include "cli/scanner.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/backup_folder.h"
#include "cli/batch_examiner.h"
#include "cli/block_memory.h"
#include "cli/bytes_read.h"
#include "cli/descriptor_table.h"
#include "cli/excluded_paths.h"
#include "cli/exit_status.h"
#include "cli/file_examiner.h"
#include "cli/outcome_report.h"
#include "cli/own_credentials.h"
#include "cli/progress_line.h"
#include "cli/read_ring.h"
#include "cli/reporter.h"
#include "cli/scan_totals.h"
#include "cli/skip_reasons.h"
#include "cli/stop_signal.h"
#include "cli/tree_walk.h"
#include "cli/walk_pool.h"

namespace {

// Batches waiting for a worker, per worker: enough that no worker waits for the walk.
constexpr size_t kQueuedPerJob = 4;

// The scan's threads: with one worker the walk has a thread of its own besides it.
size_t ThreadsOf(const ScanOptions& options) { return options.jobs == 1 ? 2 : options.jobs; }

// Counts threads down to none (those yet to enter their tables, or to finish their work);
// Wait returns once none are left.
class CCountDown {
 public:
  explicit CCountDown(size_t count) : m_left(count) {}
  void One() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (--m_left == 0) m_done.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> hold(m_lock);
    m_done.wait(hold, [&] { return m_left == 0; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_done;
  size_t m_left;
};

// Holds the workers back until the scan may begin, or sends them away when it may not.
class CStartGate {
 public:
  // The first call decides.
  void Open(bool go) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_state == kWaiting) m_state = go ? kGo : kAway;
    m_decided.notify_all();
  }
  // True when the thread may work.
  bool Pass() {
    std::unique_lock<std::mutex> hold(m_lock);
    m_decided.wait(hold, [&] { return m_state != kWaiting; });
    return m_state == kGo;
  }

 private:
  enum State { kWaiting, kGo, kAway };
  std::mutex m_lock;
  std::condition_variable m_decided;
  State m_state = kWaiting;
};

class CScanner : public CWalkSink {
 public:
  // `backup`: the open --backup folder, or null. `outputs`: the scanner's own output files.
  // `batched`: each worker reads through a ring of its own (one that cannot have one reads
  // one call at a time).
  CScanner(const ScanOptions& options, const CBackupFolder* backup, const OwnOutputs& outputs,
           bool batched, CReporter* reporter)
      : m_options(options),
        m_reporter(reporter),
        m_excluded(ExcludedPathsOf(options)),
        m_tables(ThreadsOf(options)),
        m_separateTables(CDescriptorTable::SeparateTablesPossible()),
        m_entering(m_tables.size() - 1),
        m_working(m_tables.size()),
        // With one worker the walk's thread alone lists folders, so the files come in one
        // fixed order.
        m_pool(kQueuedPerJob * options.jobs, options.jobs > 1, ThreadsOf(options)),
        m_walk(options.oneFileSystem, backup != nullptr ? &backup->identity() : nullptr,
               &m_excluded, this, &m_pool) {
    m_settings.repair = options.repair;
    m_settings.outputs = outputs;
    m_settings.backup = backup;
    m_settings.useFdAlias = FdAliasAvailable();
    m_settings.firstMeeting = [this](const struct stat& st) { return m_walk.FirstMeetingOf(st); };
    if (batched) MakeRings(options.jobs > 1);
  }

  // Workers that could not have a ring, and why the first could not; they read one system
  // call at a time.
  size_t RingsRefused() const { return m_ringsRefused; }
  const std::string& RingRefusal() const { return m_ringRefusal; }
  // Workers whose ring failed during the scan: they went on one system call at a time.
  size_t RingsFailed() const { return m_ringsFailed.load(); }

  const ScanTotals& totals() const { return m_totals; }

  ~CScanner() { EndWorkers(); }

  // Starts the threads besides this one, each held back until Run. False when the system
  // refused one (a limit on processes, say): those started go away without doing anything,
  // and ThreadsStarted() says how many this scan could have had, this one included.
  bool StartWorkers() {
    for (size_t slot = 1; slot < m_tables.size(); ++slot) {
      try {
        m_workers.emplace_back([this, slot] { Worker(slot); });
      } catch (const std::system_error& refused) {
        m_threadRefusal = refused.code().message();
        m_threadsStarted = m_workers.size() + 1;
        EndWorkers();
        return false;
      }
    }
    return true;
  }
  size_t ThreadsStarted() const { return m_threadsStarted; }
  const std::string& ThreadRefusal() const { return m_threadRefusal; }

  // After StartWorkers.
  void Run(bool showProgress) {
    if (showProgress) m_progress.reset(new CProgressLine(m_reporter, &m_totals));
    // With one worker the walk has a thread of its own; with more, every thread both lists
    // folders and examines files, and this thread is one of them. This thread has slot 0.
    const bool walkOfItsOwn = m_options.jobs == 1;
    // The operands are only looked at (lstat), not opened: the pool has work before any
    // thread asks for it (an empty pool is a scan that is over).
    m_walk.AddOperands(m_options.paths);
    m_gate.Open(true);
    m_entering.Wait();
    m_tables[0].Enter(m_separateTables);
    TakeOwnCredentials();
    if (walkOfItsOwn) {
      Walk();
    } else {
      Work(0, EnabledRing(0));
      FinishRing(0);
    }
    m_working.One();
    EndWorkers();
    // Now that no other thread holds a folder of this one, every one is closed.
    m_tables[0].Leave();
    m_progress.reset();
  }

  void EnterFolder(const std::string& path) override {
    if (m_progress) m_progress->SetFolder(path);
  }
  void Skipped(const std::string& path, const char* reason) override {
    ++m_totals.skipped;
    m_reporter->Skipped(path, reason);
  }
  void Unreadable(const std::string& path, const char* what) override {
    ++m_totals.unreadable;
    m_reporter->Unreadable(path, what);
  }
  void Error(const std::string& path, const std::string& message) override {
    ++m_totals.errors;
    m_reporter->Error(path, message);
  }
  bool ShouldStop() override { return StopSignal() != 0; }

 private:
  static CExcludedPaths ExcludedPathsOf(const ScanOptions& options) {
    CExcludedPaths excluded;
    for (const std::string& path : options.excludes) excluded.Add(path, kSkippedExcluded);
    if (!options.backupDir.empty()) excluded.Add(options.backupDir, kSkippedBackupFolder);
    return excluded;
  }

  // Waits for the workers to end; those still held back go without doing anything.
  void EndWorkers() {
    m_gate.Open(false);
    for (std::thread& worker : m_workers) worker.join();
    m_workers.clear();
  }

  // A thread besides this one, in `slot`.
  void Worker(size_t slot) {
    if (!m_gate.Pass()) return;
    // A thread's table is a copy of the shared one: the first thread opens nothing before
    // every other thread has its own, else a copy would hold that file open (and its lock)
    // until its thread ends. Each of them opens files only in its own.
    m_tables[slot].Enter(m_separateTables);
    TakeOwnCredentials();
    m_entering.One();
    // A thread left in the shared table waits as the first thread does.
    if (!m_tables[slot].Separate()) m_entering.Wait();
    Work(slot, EnabledRing(slot));
    FinishRing(slot);
    // A thread that ends takes its table with it, and another thread may still be examining
    // files of folders it holds: every thread keeps its table until every one is done.
    m_working.One();
    m_working.Wait();
    m_tables[slot].Leave();
  }

  // The walk's own thread: lists folders, the workers examine the files.
  void Walk() {
    FolderTask folder;
    FileBatch files;
    bool listed = false;
    while (!ShouldStop() && m_pool.NextFolder(&folder, &files, listed)) {
      m_tables[0].CloseHandedBack();
      m_walk.ListFolder(folder, 0, &files);
      folder = FolderTask();  // its descriptor is not held while the walk waits
      listed = true;
    }
    // Ctrl-C while nothing was being examined: the workers must not wait for work.
    if (ShouldStop()) m_pool.Stop();
  }

  // A ring and a batch examiner for every worker that examines files (with one job the walk's
  // own thread, slot 0, examines nothing), made by this thread before the threads start and
  // let go with the scanner, after the scan (see MakeForAnotherThread); the examiners' blocks
  // are one mapping.
  void MakeRings(bool firstExamines) {
    const size_t perSlot = kWalkBatchSize * kFirstBlockSize;
    m_blocks.reset(new CBlockMemory(m_tables.size() * perSlot));
    if (m_blocks->data() == nullptr) m_ringRefusal = "no memory for the blocks to read into";
    m_rings.resize(m_tables.size());
    m_examiners.resize(m_tables.size());
    for (size_t slot = firstExamines ? 0 : 1; slot < m_tables.size(); ++slot) {
      if (m_ringRefusal.empty()) m_rings[slot] = CReadRing::MakeForAnotherThread(&m_ringRefusal);
      if (!m_rings[slot]) {
        ++m_ringsRefused;
        continue;
      }
      m_examiners[slot].reset(new CBatchExaminer(m_blocks->data() + slot * perSlot));
    }
  }

  // The ring made for the worker in `slot`, once this thread may use it; null when it reads
  // one call at a time.
  CReadRing* EnabledRing(size_t slot) {
    CReadRing* ring = slot < m_rings.size() ? m_rings[slot].get() : nullptr;
    if (ring == nullptr) return nullptr;
    if (!ring->Enable()) {
      ++m_ringsFailed;
      return nullptr;
    }
    return ring;
  }
  void FinishRing(size_t slot) {
    if (slot < m_rings.size() && m_rings[slot] && m_rings[slot]->Usable()) m_rings[slot]->Finish();
  }

  // `ring`: null to read one call at a time.
  void Work(size_t slot, CReadRing* ring) {
    FileBatch files;
    FolderTask folder;
    CFileOpener opener;  // opens the files of folders that other threads listed too
    bool listed = false;
    for (;;) {
      if (ShouldStop()) {
        m_pool.Stop();  // the walk and the other workers must not wait for work
        return;
      }
      const CWalkPool::Work work = m_pool.NextWork(slot, &files, &folder, listed);
      listed = false;
      if (work == CWalkPool::kNone) return;
      m_tables[slot].CloseHandedBack();
      if (work == CWalkPool::kFolder) {
        m_walk.ListFolder(folder, slot, &files);
        folder = FolderTask();
        listed = true;
        continue;
      }
      // The stop is looked at between files only: a repair under way is finished.
      if (ring != nullptr && ring->Usable()) {
        CBatchExaminer& batch = *m_examiners[slot];
        batch.Examine(
            ring, m_settings, files, &opener, [this] { return ShouldStop(); },
            [this](const WalkFile& file, const FileOutcome& outcome) { Take(file, outcome); });
        m_totals.bytesReadBatched += batch.TakeBytesRead();
        if (!ring->Usable()) ++m_ringsFailed;
      } else {
        for (const WalkFile& file : files) {
          if (ShouldStop()) break;
          Take(file, ExamineFile(file, m_settings, &opener));
        }
      }
      if (ShouldStop()) {
        m_pool.Stop();  // the walk and the other workers must not wait for work
        return;
      }
      files.clear();
    }
  }

  void Take(const WalkFile& file, const FileOutcome& outcome) {
    ReportOutcome(file.path, outcome, &m_totals, m_reporter);
  }

  const ScanOptions& m_options;
  CReporter* m_reporter;
  CExcludedPaths m_excluded;  // before the walk, which keeps it
  ExamineSettings m_settings;
  ScanTotals m_totals;
  // Before the pool and the walk, which hold folders of these tables.
  std::vector<CDescriptorTable> m_tables;  // one per thread, by slot
  const bool m_separateTables;
  CCountDown m_entering;  // the threads yet to enter their tables, this one aside
  CCountDown m_working;   // the threads yet to finish their work
  CWalkPool m_pool;
  CTreeWalk m_walk;
  // By slot, when batched; the rings go before the blocks they read into, the examiners'
  // header blocks among them.
  std::unique_ptr<CBlockMemory> m_blocks;
  std::vector<std::unique_ptr<CBatchExaminer>> m_examiners;
  std::vector<std::unique_ptr<CReadRing>> m_rings;
  size_t m_ringsRefused = 0;
  std::string m_ringRefusal;
  std::atomic<size_t> m_ringsFailed{0};
  std::unique_ptr<CProgressLine> m_progress;
  CStartGate m_gate;
  std::vector<std::thread> m_workers;
  size_t m_threadsStarted = 0;
  std::string m_threadRefusal;
};

// A batch holds up to 32 files open in every worker, beside the folders the walk holds open
// and the rings: where the soft limit on open files is below the hard one, the scan takes
// what it may, so that a low soft limit never makes files "unable to read". (A hard limit
// above the kernel's own is refused, and the soft one stays.)
void RaiseOpenFileLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

// The line --verbose gives, once, before the scan.
std::string HowFilesAreRead(bool batched, const std::string& why, const CScanner& scanner) {
  if (!batched) return why + "; files are read one system call at a time";
  if (scanner.RingsRefused() == 0) return "files are read in batches through io_uring";
  return std::to_string(scanner.RingsRefused()) + " workers read one system call at a time (" +
         scanner.RingRefusal() + "); the others in batches through io_uring";
}

}  // namespace

int RunScan(const ScanOptions& options, FILE* out, FILE* err) {
  CReporter reporter(out, err, options.json);
  ScanTotals refusedTotals;
  ScanSummary summary;
  // Opened before any thread starts, so that every thread's table has it. A folder refused
  // is an error before any file is touched: the run ends there, with its summary.
  CBackupFolder backup;
  std::string refused;
  if (!options.backupDir.empty() && !backup.Open(options.backupDir, geteuid(), &refused)) {
    ++refusedTotals.errors;
    reporter.Error(options.backupDir, "refused as the backup folder: " + refused);
    summary.exitStatus = ExitStatusOf(refusedTotals, 0);
    reporter.Summary(refusedTotals, summary);
    return summary.exitStatus;
  }
  // One ring made and let go at once, before any thread: whether this kernel takes them.
  std::string why;
  const bool batched = CReadRing::Make(&why) != nullptr;
  if (batched) RaiseOpenFileLimit();
  // A limit on processes may refuse threads: the scan then runs with as many as were started,
  // and with none besides this one it ends before any file is touched.
  ScanOptions tried = options;
  std::unique_ptr<CScanner> scanner;
  for (;;) {
    scanner.reset(new CScanner(tried, options.backupDir.empty() ? nullptr : &backup,
                               OwnOutputsOf({out, err}), batched, &reporter));
    if (scanner->StartWorkers()) break;
    const size_t threads = scanner->ThreadsStarted();
    const std::string refusal = scanner->ThreadRefusal();
    scanner.reset();
    if (threads < 2) {
      for (const std::string& path : options.paths) {
        ++refusedTotals.errors;
        reporter.Error(path,
                       "not scanned: no thread could be started for the scan (" + refusal + ")");
      }
      summary.exitStatus = ExitStatusOf(refusedTotals, 0);
      reporter.Summary(refusedTotals, summary);
      return summary.exitStatus;
    }
    reporter.Note("only " + std::to_string(threads) + " threads could be started (" + refusal +
                  "); the scan runs with --jobs " + std::to_string(threads));
    tried.jobs = static_cast<unsigned>(threads);
  }
  if (options.verbose) reporter.Note(HowFilesAreRead(batched, why, *scanner));
  uint64_t readBefore = 0;
  const bool readKnown = ProcessBytesRead(&readBefore);
  const auto start = std::chrono::steady_clock::now();
  scanner->Run(!options.quiet && isatty(fileno(err)));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  summary.elapsedSeconds = seconds;
  summary.interrupted = StopSignal() != 0;
  summary.exitStatus = ExitStatusOf(scanner->totals(), StopSignal());
  uint64_t readAfter = 0;
  summary.bytesReadKnown = readKnown && ProcessBytesRead(&readAfter) && readAfter >= readBefore;
  if (summary.bytesReadKnown) {
    summary.bytesRead = readAfter - readBefore + scanner->totals().bytesReadBatched.load();
  }
  summary.batchedReadsTold = true;
  summary.batchedReads = batched && scanner->RingsRefused() == 0 && scanner->RingsFailed() == 0;
  reporter.Summary(scanner->totals(), summary);
  return summary.exitStatus;
}
