// How the walk names an entry in the paths it hands on (for rows and lines): the folder's
// path as walked and the entry's name, or, where that is too long, the folder's short form.
#pragma once

#include <string>

// The short form of a path, or empty when the system gives none that fits kWalkPathSize.
std::string ShortFormOf(const std::string& path);

// The short form of a folder's path, asked for at most once, when an entry of the folder is
// too long to be handed on; empty when there is none.
class CShortFolder {
 public:
  explicit CShortFolder(const std::string& folder) : m_folder(folder) {}
  const std::string& Path();

 private:
  const std::string& m_folder;
  bool m_asked = false;
  std::string m_path;
};

// The path an entry is handed on by: from the folder as walked, or else from the folder's
// short form, with `name` or else `shortName` (which may be empty). Empty when none fits.
std::string PathToHandOn(const std::string& folder, const std::string& name,
                         const std::string& shortName, CShortFolder& shortFolder);
