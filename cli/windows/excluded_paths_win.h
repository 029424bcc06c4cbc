// The paths the Windows scanner leaves out (--exclude, and the --backup folder), matched as
// full paths without regard to case: each is made full as an operand is, and an entry is left
// out when its full path is one of them or lies below one.
#pragma once

#include <string>
#include <vector>

class CExcludedPathsWin {
 public:
  // `reason`: what its "skipped" line gives (cli/skip_reasons.h). A path that exists is
  // matched by its short form too, by which the walk names what lies too deep for long names.
  void Add(const std::string& path, const char* reason);

  // For the full path of an operand or of an entry of the walk: the reason it is left out,
  // and in *excluded the excluded path in full (its line names it once), or null.
  const char* Match(const std::string& path, std::string* excluded) const;

 private:
  struct Excluded {
    std::string form;  // full, or its short form
    std::string full;
    const char* reason;
  };
  std::vector<Excluded> m_paths;
};
