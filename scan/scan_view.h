// What a scan run needs of the window that shows it: the status line, the results list, the
// run's count of findings, the two buttons that start a run, and the closing message. The
// run calls these on its worker thread; the window carries them out on its own thread.
#pragma once

class CScanView {
 public:
  // A run starts: the row index and the count of findings go back to 0.
  virtual void BeginRun() = 0;
  virtual void ShowStatus(const char* text) = 0;
  // The file under examination.
  virtual void ShowFile(const char* path) = 0;
  // A row on top of the list: the file's path and a status text.
  virtual void AddRow(const char* path, const char* status) = 0;
  virtual void CountFinding() = 0;
  virtual int Findings() const = 0;
  // Scan and Select Target.
  virtual void EnableScanButtons(bool enable) = 0;
  // Shown by the run's thread, which waits until the user closes it.
  virtual void ShowClosingMessage(const char* text) = 0;

 protected:
  ~CScanView() = default;
};
