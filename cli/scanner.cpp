#include "cli/scanner.h"

#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/file_examiner.h"
#include "cli/progress_line.h"
#include "cli/reporter.h"
#include "cli/scan_totals.h"
#include "cli/stop_signal.h"
#include "cli/tree_walk.h"
#include "cli/walk_pool.h"

namespace {

// Batches waiting for a worker, per worker: enough that no worker waits for the walk.
constexpr size_t kQueuedPerJob = 4;

class CScanner : public CWalkSink {
 public:
  CScanner(const ScanOptions& options, CReporter* reporter)
      : m_options(options),
        m_reporter(reporter),
        // With one worker the walk's thread alone lists folders, so the files come in one
        // fixed order.
        m_pool(kQueuedPerJob * options.jobs, options.jobs > 1),
        m_walk(options.oneFileSystem, options.backupDir, this, &m_pool) {
    m_settings.repair = options.repair;
    m_settings.backupDir = options.backupDir;
    m_settings.useFdAlias = FdAliasAvailable();
    m_settings.firstMeeting = [this](const struct stat& st) { return m_walk.FirstMeetingOf(st); };
  }

  const ScanTotals& totals() const { return m_totals; }

  void Run(bool showProgress) {
    if (showProgress) m_progress.reset(new CProgressLine(m_reporter, &m_totals));
    m_walk.AddOperands(m_options.paths);
    // With one worker the walk has a thread of its own; with more, every thread both lists
    // folders and examines files, and this thread is one of them.
    const bool walkOfItsOwn = m_options.jobs == 1;
    std::vector<std::thread> workers;
    for (unsigned i = walkOfItsOwn ? 0 : 1; i < m_options.jobs; ++i) {
      workers.emplace_back([this] { Work(); });
    }
    if (walkOfItsOwn) {
      Walk();
    } else {
      Work();
    }
    for (std::thread& worker : workers) worker.join();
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
  bool ShouldStop() override { return StopSignal() != 0; }

 private:
  // The walk's own thread: lists folders, the workers examine the files.
  void Walk() {
    FolderTask folder;
    FileBatch files;
    bool listed = false;
    while (!ShouldStop() && m_pool.NextFolder(&folder, &files, listed)) {
      m_walk.ListFolder(folder, &files);
      folder = FolderTask();  // its descriptor is not held while the walk waits
      listed = true;
    }
    // Ctrl-C while nothing was being examined: the workers must not wait for work.
    if (ShouldStop()) m_pool.Stop();
  }

  void Work() {
    FileBatch files;
    FolderTask folder;
    bool listed = false;
    for (;;) {
      if (ShouldStop()) {
        m_pool.Stop();  // the walk and the other workers must not wait for work
        return;
      }
      const CWalkPool::Work work = m_pool.NextWork(&files, &folder, listed);
      listed = false;
      if (work == CWalkPool::kNone) return;
      if (work == CWalkPool::kFolder) {
        m_walk.ListFolder(folder, &files);
        folder = FolderTask();
        listed = true;
        continue;
      }
      for (const WalkFile& file : files) {
        // The stop is looked at between files only: a repair under way is finished.
        if (ShouldStop()) {
          m_pool.Stop();  // the walk and the other workers must not wait for work
          return;
        }
        Take(file, ExamineFile(file, m_settings));
      }
      files.clear();
    }
  }

  void Take(const WalkFile& file, const FileOutcome& outcome) {
    if (outcome.kind == FileOutcome::kMetBefore) return;
    if (outcome.kind == FileOutcome::kNotRegular) return Skipped(file.path, kSkippedSpecial);
    if (outcome.kind == FileOutcome::kUnreadable) {
      Unreadable(file.path, "file");
    } else {
      ++m_totals.files;
      m_totals.bytes += outcome.bytes;
    }
    if (outcome.backupFailed) {
      m_reporter->Warning(file.path + ": the backup failed; the file was not repaired");
    }
    for (int i = 0; i < outcome.findingCount; ++i) {
      const FileFinding& finding = outcome.findings[i];
      ++(finding.variant == VARIANT_B ? m_totals.foundB : m_totals.foundA);
      if (finding.status == FINDING_CLEANED) ++m_totals.cleaned;
      if (finding.status == FINDING_UNABLE_TO_CLEAN) ++m_totals.failed;
      m_reporter->Finding(file.path, finding.variant, finding.status);
    }
  }

  const ScanOptions& m_options;
  CReporter* m_reporter;
  ExamineSettings m_settings;
  ScanTotals m_totals;
  CWalkPool m_pool;
  CTreeWalk m_walk;
  std::unique_ptr<CProgressLine> m_progress;
};

int ExitStatusOf(const ScanTotals& totals) {
  if (StopSignal() != 0) return 128 + StopSignal();
  if (totals.unreadable.load() > 0 || totals.failed.load() > 0) return EXIT_ERROR;
  return totals.Findings() > 0 ? EXIT_FOUND : EXIT_NOTHING_FOUND;
}

}  // namespace

int RunScan(const ScanOptions& options, FILE* out, FILE* err) {
  CReporter reporter(out, err, options.json);
  CScanner scanner(options, &reporter);
  const auto start = std::chrono::steady_clock::now();
  scanner.Run(!options.quiet && isatty(fileno(err)));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int status = ExitStatusOf(scanner.totals());
  reporter.Summary(scanner.totals(), {seconds, StopSignal() != 0, status});
  return status;
}
