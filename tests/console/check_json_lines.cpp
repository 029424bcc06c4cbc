// Checks a file of quelder-scan's JSON lines, for console_cases.bat: every line is one JSON
// object (the parser refuses bytes that are not UTF-8), the last is the summary, and its
// exit status is the one expected. Each further argument asks one more thing:
//   bytes_read    the summary's count of what was read is a number
//   TYPE          some line is an object of that type ("error": with a path and a message)
//   TYPE:REASON   some line is an object of that type with that reason ("skipped:in use")
//   KEY=N         the summary's KEY is N ("files=2")
// Usage: check_json_lines FILE EXIT_STATUS [CHECK...]; exits 0 when the file holds, else
// prints why and exits 1.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

bool Holds(const std::string& check, const std::vector<json>& objects) {
  const json& summary = objects.back();
  if (check == "bytes_read") return summary["bytes_read"].is_number_unsigned();
  const size_t equals = check.find('=');
  if (equals != std::string::npos) {
    const json& value = summary[check.substr(0, equals)];
    return value.is_number() && value == std::atoll(check.c_str() + equals + 1);
  }
  const size_t colon = check.find(':');
  const std::string type = check.substr(0, colon);
  for (const json& object : objects) {
    if (object["type"] != type) continue;
    if (colon != std::string::npos && object["reason"] != check.substr(colon + 1)) continue;
    if (type == "error" && !(object["path"].is_string() && object["message"].is_string())) {
      continue;
    }
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  std::string line;
  std::vector<json> objects;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    json object;
    try {
      object = json::parse(line);
    } catch (const std::exception& e) {
      std::printf("line %d is no JSON (%s): %s\n", static_cast<int>(objects.size()) + 1, e.what(),
                  line.c_str());
      return 1;
    }
    if (!object.is_object() || !object.contains("type")) {
      std::printf("line %d is no object with a type: %s\n", static_cast<int>(objects.size()) + 1,
                  line.c_str());
      return 1;
    }
    objects.push_back(object);
  }
  if (objects.empty()) {
    std::printf("no lines in %s\n", argv[1]);
    return 1;
  }
  const json& summary = objects.back();
  if (summary["type"] != "summary" || summary["exit_status"] != std::atoi(argv[2])) {
    std::printf("the last line is not the summary of exit status %s: %s\n", argv[2],
                summary.dump().c_str());
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    if (!Holds(argv[i], objects)) {
      std::printf("%s does not hold in %s\n", argv[i], argv[1]);
      return 1;
    }
  }
  return 0;
}
