#include "cli/program_name.h"

bool NamesAProgram(const std::string& path) {
  static const char* const kExtensions[] = {".exe", ".dll", ".scr", ".com", ".cpl", ".ocx"};
  const size_t name = path.find_last_of("\\/");
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (name != std::string::npos && dot < name)) return false;
  std::string extension = path.substr(dot);
  // ASCII only, as the extensions are; the run-time's tolower would be one more import.
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const char* known : kExtensions) {
    if (extension == known) return true;
  }
  return false;
}
