#include "scan/delayed_move_record.h"

#include <string>

#include "scan/beside_copy.h"

namespace {

using FindFirstFileWFn = HANDLE(WINAPI*)(LPCWSTR pattern, WIN32_FIND_DATAW* entry);

// The wide functions are looked up: the 95/98/Me family, which never gets here, exports some
// of them only as stubs, and a program that imported them would not start there.
template <typename F>
F Kernel32Function(const char* name) {
  HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  if (kernel32 == nullptr) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(kernel32, name)));
}

bool Widen(const char* text, std::wstring* wide) {
  const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (size <= 0) return false;
  wide->assign(static_cast<size_t>(size), L'\0');
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, &(*wide)[0], size) != size) return false;
  wide->resize(static_cast<size_t>(size - 1));
  return true;
}

// `path` with its last part in the file's own long name, which the code page may be unable to
// spell: the scan reaches such a file by its short name, and a move onto the short name would
// leave the program under that name at the next start. Long forms take the "\\?\" prefix.
bool WithLongName(const char* path, std::wstring* target) {
  const auto findFirstFile = Kernel32Function<FindFirstFileWFn>("FindFirstFileW");
  std::wstring wide;
  if (findFirstFile == nullptr || !Widen(path, &wide)) return false;
  const size_t separator = wide.rfind(L'\\');
  if (separator == std::wstring::npos) return false;
  WIN32_FIND_DATAW entry;
  HANDLE search = findFirstFile(wide.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  *target = wide.substr(0, separator + 1) + entry.cFileName;
  if (target->size() >= MAX_PATH && target->size() > 2 && (*target)[1] == L':') {
    *target = L"\\\\?\\" + *target;
  }
  return true;
}

}  // namespace

CDelayedMoveRecord::CDelayedMoveRecord(MoveFileExWFn moveFileEx, FlushFn flushMoves)
    : m_moveFileEx(moveFileEx != nullptr ? moveFileEx
                                         : Kernel32Function<MoveFileExWFn>("MoveFileExW")),
      m_flushMoves(flushMoves) {}

// One delayed operation that replaces the file. A delayed deletion of the file followed by a
// delayed move of the copy would leave, if the second were refused, a deletion at the next
// start with nothing to take the program's place.
std::unique_ptr<CRepairCopy> CDelayedMoveRecord::NewCopy(CEngineFile& file) {
  return CBesideCopy::Make(file);
}

bool CDelayedMoveRecord::Record(CEngineFile& file, CRepairCopy& copy) {
  std::wstring source, target;
  if (m_moveFileEx == nullptr || !Widen(copy.Path(), &source) ||
      !WithLongName(file.Path(), &target) ||
      !m_moveFileEx(source.c_str(), target.c_str(),
                    MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)) {
    return false;
  }
  // The move counts once it is on the disk. When the flush fails, the move may still get
  // there later; the caller then removes the copy, and a delayed move whose source is gone
  // leaves the file as it is.
  return m_flushMoves();
}
