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
#include "cli/work_queue.h"

namespace {

// The walk hands files out in batches: one hand-over per file costs more in waking threads
// than examining a small file does.
constexpr size_t kBatchSize = 32;
// Batches waiting for a worker, per worker: enough that no worker waits for the walk.
constexpr size_t kQueuedPerJob = 4;

using FileBatch = std::vector<WalkFile>;

class CScanner : public CWalkSink {
 public:
  CScanner(const ScanOptions& options, CReporter* reporter)
      : m_options(options), m_reporter(reporter), m_queue(kQueuedPerJob * options.jobs) {
    m_settings.repair = options.repair;
    m_settings.backupDir = options.backupDir;
    m_settings.useFdAlias = FdAliasAvailable();
  }

  const ScanTotals& totals() const { return m_totals; }

  void Run(bool showProgress) {
    if (showProgress) m_progress.reset(new CProgressLine(m_reporter, &m_totals));
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < m_options.jobs; ++i) workers.emplace_back([this] { Work(); });
    WalkOperands(m_options.paths, m_options.oneFileSystem, m_options.backupDir, this);
    if (!m_batch.empty()) m_queue.Push(std::move(m_batch));
    m_queue.Close();
    for (std::thread& worker : workers) worker.join();
    m_progress.reset();
  }

  void EnterFolder(const std::string& path) override {
    if (m_progress) m_progress->SetFolder(path);
  }
  void File(const WalkFile& file) override {
    m_batch.push_back(file);
    if (m_batch.size() < kBatchSize) return;
    m_queue.Push(std::move(m_batch));
    m_batch = FileBatch();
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
  void Work() {
    FileBatch batch;
    while (m_queue.Pop(&batch)) {
      for (const WalkFile& file : batch) {
        // The stop is looked at between files only: a repair under way is finished.
        if (ShouldStop()) {
          m_queue.Close();  // the walk must not wait for room that nobody makes
          return;
        }
        Take(file, ExamineFile(file, m_settings));
      }
    }
  }

  void Take(const WalkFile& file, const FileOutcome& outcome) {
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
  CWorkQueue<FileBatch> m_queue;
  FileBatch m_batch;  // the walk's files not yet handed out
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
