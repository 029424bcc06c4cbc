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

  struct Excluded {
    std::string form;  // full, or its short form
    std::string full;  // the same for both forms: its line names it once
    const char* reason;
  };

  // For the full path of an operand or of an entry of the walk: the excluded path it is or
  // lies below, or null. Its first form.size() characters name that path as the walk does.
  const Excluded* Match(const std::string& path) const;

 private:
  std::vector<Excluded> m_paths;
};
