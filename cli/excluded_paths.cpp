#include "cli/excluded_paths.h"

#include <unistd.h>

#include <cstdlib>

namespace {

// Whether `path` is `folder` or lies below it; both plain.
bool AtOrBelow(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  return path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

std::string PlainAbsolutePath(const std::string& path) {
  std::string absolute = path;
  if (path.empty() || path[0] != '/') {
    char* here = getcwd(nullptr, 0);
    if (here == nullptr) return std::string();
    absolute = std::string(here) + "/" + path;
    std::free(here);
  }
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= absolute.size()) {
    size_t end = absolute.find('/', start);
    if (end == std::string::npos) end = absolute.size();
    const std::string name = absolute.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  std::string plain;
  for (const std::string& name : names) plain += "/" + name;
  return plain.empty() ? "/" : plain;
}

void CExcludedPaths::Add(const std::string& path, const char* reason) {
  const std::string plain = PlainAbsolutePath(path);
  if (!plain.empty()) m_plain.push_back({plain, reason});
}

const char* CExcludedPaths::TakeOperand(const std::string& operand, std::string* excluded) {
  if (m_plain.empty() || operand.empty()) return nullptr;
  const std::string plain = PlainAbsolutePath(operand);
  if (plain.empty()) return nullptr;
  for (const Excluded& e : m_plain) {
    if (AtOrBelow(plain, e.plain)) {
      *excluded = e.plain;
      return e.reason;
    }
  }
  // The walk names an entry below the operand "OPERAND/NAME/...", or "OPERAND" + "NAME/..."
  // when the operand ends in "/".
  const std::string spelled = operand.back() == '/' ? operand : operand + "/";
  const size_t below = plain == "/" ? 1 : plain.size() + 1;
  for (size_t i = 0; i < m_plain.size(); ++i) {
    if (AtOrBelow(m_plain[i].plain, plain)) {
      m_spelled.emplace(spelled + m_plain[i].plain.substr(below), i);
    }
  }
  return nullptr;
}

const char* CExcludedPaths::Match(const std::string& path, std::string* excluded) const {
  if (m_spelled.empty()) return nullptr;
  const auto found = m_spelled.find(path);
  if (found == m_spelled.end()) return nullptr;
  *excluded = m_plain[found->second].plain;
  return m_plain[found->second].reason;
}
