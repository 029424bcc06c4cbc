// The paths the walk leaves out (--exclude, and the --backup folder), matched as full paths:
// each is made absolute and lexically plain ("." and ".." resolved, no doubled or trailing
// "/"), and so is each operand; an entry is left out when its full path is one of them.
// Since the walk builds every entry's path from its operand's spelling, each excluded path
// below an operand is turned once into that spelling, and an entry costs one look-up.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

class CExcludedPaths {
 public:
  // Each path with the reason its "skipped" line gives (cli/skip_reasons.h).
  void Add(const std::string& path, const char* reason);
  bool Empty() const { return m_plain.empty(); }

  // For an operand as given: the excluded path it is or lies below, or null. Otherwise the
  // excluded paths below it are taken in the operand's spelling.
  const char* TakeOperand(const std::string& operand, std::string* excluded);
  // For an entry's path as the walk builds it below a taken operand: its excluded path (in
  // plain form, which names it in the "skipped" line once), or null.
  const char* Match(const std::string& path, std::string* excluded) const;

 private:
  struct Excluded {
    std::string plain;
    const char* reason;
  };
  std::vector<Excluded> m_plain;
  std::unordered_map<std::string, size_t> m_spelled;  // as the walk spells it: index
};
