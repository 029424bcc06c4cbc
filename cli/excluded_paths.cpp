/*
 * Keeps excluded paths in plain absolute form and matches walked paths against them. TakeOperand
 * tests an operand against what Add has stored so far, then records how the walk will spell each
 * exclusion below it. Match is then one exact lookup.
 */
#include "cli/excluded_paths.h"

#include "cli/plain_path.h"

namespace {

// Whether `path` is `folder` or lies below it; both plain.
bool AtOrBelow(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  // The character after the prefix must be "/", so "/a/bc" is not below "/a/b".
  return path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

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
  // For operand "../q" with plain form "/a/q", exclusion "/a/q/x" gives below = 5 and the spelling
  // "../q/x".
  const size_t below = plain == "/" ? 1 : plain.size() + 1;
  for (size_t i = 0; i < m_plain.size(); ++i) {
    // An equal path has already returned above, so substr starts inside the longer one.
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
