// Folder trees for the walk and run tests, made the same way in both builds; paths of any
// length (under Windows through the long-path form of the wide functions).
#pragma once

#include <string>
#include <vector>

namespace scantree {

// `dir` + the walk's separator + `name`.
std::string Join(const std::string& dir, const std::string& name);

// Makes what a test needs; false when the system refused. Every item made is removed again
// when the tree goes (the temporary folder's own clean-up cannot reach paths of 260 and more
// under Windows).
class Tree {
 public:
  Tree() = default;
  ~Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  bool Dir(const std::string& path);
  bool File(const std::string& path, const std::string& content = "x");
  // Folders below `base`, each name at most 100 characters, until the path is `length`
  // characters long; the deepest folder's path, or "" when one could not be made.
  std::string DirOfLength(const std::string& base, size_t length);

 private:
  struct Item {
    std::string path;
    bool directory;
  };
  std::vector<Item> made_;
};

// The short form of an existing path, through which the walk reaches entries whose own path
// is too long; "" where the system keeps no short names (the native build).
std::string ShortPath(const std::string& path);

// One entry as the system's directory search lists it.
struct Entry {
  std::string name;
  bool directory;
};
// Every entry of `dir`, "." and ".." included, in the order the search gives them.
std::vector<Entry> ListEntries(const std::string& dir);

// The order in which a walk must meet the files below `dir`: each directory's entries in the
// order the search lists them, a subfolder's contents at the subfolder's place.
void ExpectedFiles(const std::string& dir, std::vector<std::string>* files);

}  // namespace scantree
