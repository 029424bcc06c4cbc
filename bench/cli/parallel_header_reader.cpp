// The scanner benchmark's parallel reference: N threads share one stack of folders to list;
// each takes a folder, lists it, puts the folders in it on the stack and, for each regular
// file in it, opens it and reads what the one-thread reference reads (header_check.h). The
// plain way to spread a walk over threads, with no tuning: what the machine's file system
// calls allow from N threads.
//
//   qc_parallel_header_reader THREADS PATH...
#include <dirent.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/cli/header_check.h"

namespace {

class CFolderStack {
 public:
  void Push(std::vector<std::string> folders) {
    if (folders.empty()) return;
    std::lock_guard<std::mutex> hold(m_lock);
    for (std::string& folder : folders) m_folders.push_back(std::move(folder));
    m_more.notify_all();
  }
  // False when every folder has been listed.
  bool Pop(std::string* folder) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_more.wait(hold, [&] { return !m_folders.empty() || m_listing == 0; });
    if (m_folders.empty()) return false;
    *folder = std::move(m_folders.back());
    m_folders.pop_back();
    ++m_listing;
    return true;
  }
  void Listed() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (--m_listing == 0 && m_folders.empty()) m_more.notify_all();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_more;
  std::vector<std::string> m_folders;
  size_t m_listing = 0;
};

std::atomic<uint64_t> g_files{0};
std::atomic<uint64_t> g_images{0};

void CheckFile(const std::string& path) {
  bool image = false;
  if (!CheckFileHeaders(path.c_str(), &image)) return;
  ++g_files;
  if (image) ++g_images;
}

void ListFolder(const std::string& folder, CFolderStack* stack) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> folders;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (lstat(path.c_str(), &st) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) folders.push_back(path);
    if (type == DT_REG) CheckFile(path);
  }
  closedir(dir);
  stack->Push(std::move(folders));
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc > 2 ? std::atoi(argv[1]) : 0;
  if (threads < 1) {
    std::fprintf(stderr, "usage: qc_parallel_header_reader THREADS PATH...\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  CFolderStack stack;
  std::vector<std::string> operands;
  for (int i = 2; i < argc; ++i) {
    struct stat st;
    if (lstat(argv[i], &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) operands.push_back(argv[i]);
    if (S_ISREG(st.st_mode)) CheckFile(argv[i]);
  }
  stack.Push(std::move(operands));
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) {
    workers.emplace_back([&stack] {
      std::string folder;
      while (stack.Pop(&folder)) {
        ListFolder(folder, &stack);
        stack.Listed();
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const uint64_t files = g_files.load();
  std::printf("files %llu images %llu seconds %.6f files_per_second %.0f\n",
              static_cast<unsigned long long>(files),
              static_cast<unsigned long long>(g_images.load()), seconds,
              seconds > 0 ? static_cast<double>(files) / seconds : 0.0);
  return 0;
}
