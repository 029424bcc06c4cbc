#include "cli/program_name.h"

#include <cctype>

bool NamesAProgram(const std::string& path) {
  static const char* const kExtensions[] = {".exe", ".dll", ".scr", ".com", ".cpl", ".ocx"};
  const size_t name = path.find_last_of("\\/");
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (name != std::string::npos && dot < name)) return false;
  std::string extension = path.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : kExtensions) {
    if (extension == known) return true;
  }
  return false;
}
