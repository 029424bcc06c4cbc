#include "scan/startup_records.h"

#include <windows.h>

#include <cstring>

#include "platform/nt/nt_open.h"

const char kStartupRecordsKey[] = "SYSTEM\\CurrentControlSet\\Services\\QuelderCleanStartup\\Files";

namespace {

// The record's three texts, each in UTF-16 and ended by a zero.
std::vector<BYTE> Data(const StartupRecord& record) {
  std::wstring path;
  WideOfAnsi(record.path.c_str(), &path);
  const std::wstring all = record.folder + L'\0' + record.name + L'\0' + path + L'\0';
  std::vector<BYTE> data(all.size() * sizeof(WCHAR));
  std::memcpy(data.data(), all.data(), data.size());
  return data;
}

// `digits` hexadecimal digits of `text` from `at`; false when one is not a digit.
bool Hex(const std::string& text, size_t at, size_t digits, uint64_t* value) {
  if (text.size() < at + digits) return false;
  *value = 0;
  for (size_t i = at; i < at + digits; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    *value = (*value << 4) | static_cast<uint64_t>(digit);
  }
  return true;
}

bool Parse(const std::string& name, const BYTE* data, DWORD size, StartupRecord* record) {
  if (name.size() != 8 + 1 + 16 || name[8] != '-' || !Hex(name, 0, 8, &record->identity.volume) ||
      !Hex(name, 9, 16, &record->identity.index)) {
    return false;
  }
  if (size % sizeof(WCHAR) != 0) return false;
  std::wstring all(size / sizeof(WCHAR), L'\0');
  std::memcpy(&all[0], data, size);
  std::wstring parts[3];
  size_t at = 0;
  for (std::wstring& part : parts) {
    const size_t end = all.find(L'\0', at);
    if (end == std::wstring::npos) return false;
    part = all.substr(at, end - at);
    at = end + 1;
  }
  if (parts[0].empty() || parts[1].empty()) return false;
  record->folder = parts[0];
  record->name = parts[1];
  const int bytes =
      WideCharToMultiByte(CP_ACP, 0, parts[2].c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  std::vector<char> path(static_cast<size_t>(bytes));
  WideCharToMultiByte(CP_ACP, 0, parts[2].c_str(), -1, path.data(), bytes, nullptr, nullptr);
  record->path = path.data();
  return true;
}

}  // namespace

std::string StartupRecordName(const FileIdentity& identity) {
  static const char kDigits[] = "0123456789abcdef";
  std::string name(8 + 1 + 16, '-');
  for (int i = 0; i < 8; ++i)
    name[static_cast<size_t>(7 - i)] = kDigits[(identity.volume >> (4 * i)) & 15];
  for (int i = 0; i < 16; ++i)
    name[static_cast<size_t>(24 - i)] = kDigits[(identity.index >> (4 * i)) & 15];
  return name;
}

bool WriteStartupRecord(const StartupRecord& record) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kStartupRecordsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const std::vector<BYTE> data = Data(record);
  bool written = RegSetValueExA(key, StartupRecordName(record.identity).c_str(), 0, REG_BINARY,
                                data.data(), static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
  // Returns once the whole hive that holds the key is on the disk.
  written = written && RegFlushKey(key) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

std::vector<StartupRecord> ReadStartupRecords() {
  std::vector<StartupRecord> records;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kStartupRecordsKey, 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS) {
    return records;
  }
  std::vector<BYTE> data(4 * 32768 * sizeof(WCHAR));
  for (DWORD i = 0;; ++i) {
    char name[64];
    DWORD nameSize = sizeof name;
    DWORD size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    const LONG result = RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data.data(), &size);
    if (result == ERROR_NO_MORE_ITEMS) break;
    StartupRecord record;
    if (result == ERROR_SUCCESS && type == REG_BINARY &&
        Parse(std::string(name, nameSize), data.data(), size, &record)) {
      records.push_back(record);
    }
  }
  RegCloseKey(key);
  return records;
}

void RemoveStartupRecord(const FileIdentity& identity) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kStartupRecordsKey, 0, KEY_SET_VALUE, &key) !=
      ERROR_SUCCESS) {
    return;
  }
  RegDeleteValueA(key, StartupRecordName(identity).c_str());
  RegFlushKey(key);
  RegCloseKey(key);
}
