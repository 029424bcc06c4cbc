// Checks a file of quelder-scan's JSON lines, for console_cases.bat: every line is one JSON
// object (the parser refuses bytes that are not UTF-8), the last is the summary, and its
// exit status is the one expected; with "bytes_read", the summary's count of what was read is
// a number. Usage: check_json_lines FILE EXIT_STATUS [bytes_read]; exits 0 when the file
// holds, else prints why and exits 1.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "bytes_read")) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  std::string line;
  std::string last;
  int lines = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lines;
    nlohmann::json object;
    try {
      object = nlohmann::json::parse(line);
    } catch (const std::exception& e) {
      std::printf("line %d is no JSON (%s): %s\n", lines, e.what(), line.c_str());
      return 1;
    }
    if (!object.is_object() || !object.contains("type")) {
      std::printf("line %d is no object with a type: %s\n", lines, line.c_str());
      return 1;
    }
    last = line;
  }
  if (lines == 0) {
    std::printf("no lines in %s\n", argv[1]);
    return 1;
  }
  const nlohmann::json summary = nlohmann::json::parse(last);
  if (summary["type"] != "summary" || summary["exit_status"] != std::atoi(argv[2])) {
    std::printf("the last line is not the summary of exit status %s: %s\n", argv[2], last.c_str());
    return 1;
  }
  if (argc == 4 && !summary["bytes_read"].is_number_unsigned()) {
    std::printf("the summary counts nothing read: %s\n", last.c_str());
    return 1;
  }
  return 0;
}
