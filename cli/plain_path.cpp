#include "cli/plain_path.h"

#include <unistd.h>

#include <cstdlib>

std::string PlainAbsolutePath(const std::string& path) {
  std::string absolute = path;
  if (path.empty() || path[0] != '/') {
    char* here = getcwd(nullptr, 0);
    if (here == nullptr) return std::string();
    absolute = std::string(here) + "/" + path;
    std::free(here);
  }
  std::vector<std::string> names;
  for (const std::string& name : NamesOf(absolute)) {
    if (name == ".") continue;
    if (name != "..") {
      names.push_back(name);
    } else if (!names.empty()) {
      names.pop_back();
    }
  }
  std::string plain;
  for (const std::string& name : names) plain += "/" + name;
  return plain.empty() ? "/" : plain;
}

std::vector<std::string> NamesOf(const std::string& path) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}
