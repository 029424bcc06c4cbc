// Every state of the disk that a crash could leave behind a logged run of file operations.
//
// The model is the one the crash-consistency studies use. What is flushed is on the disk: a
// flush of a file puts every earlier operation on that file there, a flush of a folder every
// earlier name made or removed in it, a flush of the records every earlier record. Of the
// operations after an object's last completed flush, any subset may have reached the disk
// too, each whole or, for a write, cut at a 512-byte sector boundary: only the part before
// the cut, or only the part after it. A crash may come after any operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/native/file_operation_log.h"

namespace crash {

constexpr uint64_t kSectorSize = 512;

// Which object a name belongs to, for when it reaches the disk.
enum class NameRule {
  kWithFile,    // with the file's own flush: a file made through Windows (FlushFileBuffers)
  kWithFolder,  // with a flush of its folder: a file made through POSIX (fsync of the folder)
};

struct Disk {
  std::map<std::string, std::vector<uint8_t>> files;      // the files that can be reached
  std::set<std::string> folders;                          // folders the log made that are there
  std::set<std::pair<std::string, std::string>> records;  // (file, the copy to replace it)
  bool operator==(const Disk& other) const {
    return files == other.files && folders == other.folders && records == other.records;
  }
};

// How one operation after its object's last flush reached the disk.
struct Reached {
  enum Part { kWhole, kHead, kTail };
  size_t op = 0;
  Part part = kWhole;
  uint64_t cut = 0;  // the file offset of the cut, for kHead and kTail
};

struct CrashState {
  size_t issued = 0;             // the operations issued before the crash
  std::vector<Reached> reached;  // those after their object's last flush that reached the disk
  Disk disk;
};

struct StateCount {
  size_t states = 0;
  size_t crashPoints = 0;
  // Crash points with more than kMostStatesPerCrash states, where only every subset of
  // whole operations and every single cut with the others whole or not were built.
  size_t reducedCrashPoints = 0;
};
constexpr size_t kMostStatesPerCrash = 250000;

// Calls `visit` for every state a crash could leave, `before` being the disk when the log
// began. Folders the log makes hide the files below them while they are not there.
StateCount ForEachCrashState(const Disk& before, const std::vector<FileOperation>& log,
                             NameRule rule, const std::function<void(const CrashState&)>& visit);

// The disk once every operation has reached it.
Disk Replay(const Disk& before, const std::vector<FileOperation>& log);

// The index of the first report of `path` whose text is `text`, or the log's length.
size_t ReportIndex(const std::vector<FileOperation>& log, const std::string& path,
                   const std::string& text);

// "after #7 flush prog.exe; reached: #5 write prog.exe [0x400,0x600)" for a failure message.
// A path below one of `folders` is given by that folder's label and the rest of the path,
// any other by its name.
using FolderLabels = std::map<std::string, std::string>;
std::string Describe(const std::vector<FileOperation>& log, const CrashState& state,
                     const FolderLabels& folders = {});

}  // namespace crash
