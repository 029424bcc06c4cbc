#include "scan/beside_copy.h"

#include <new>

#include "platform/win32_api.h"

namespace {

bool NameExists(const char* name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

void RemoveOwnCopy(const char* copy) {
  const DWORD attributes = GetFileAttributesA(copy);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // The copy took the original's read-only attribute, which would refuse the deletion.
  SetFileAttributesA(
      copy, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                             FILE_ATTRIBUTE_SYSTEM));
  DeleteFileA(copy);
}

std::unique_ptr<CBesideCopy> CBesideCopy::Make(CEngineFile& file) {
  std::unique_ptr<CBesideCopy> copy(new (std::nothrow) CBesideCopy);
  if (!copy || !CopyNameFor(file.Path(), copy->m_name, NameExists)) return nullptr;
  // A copy of an earlier run under this name is replaced.
  if (!CopyFileA(file.Path(), copy->m_name, FALSE)) {
    // Whatever stands under the name is not a copy of ours; it goes only as a plain file would.
    DeleteFileA(copy->m_name);
    copy->Keep();
    return nullptr;
  }
  return copy;
}

CBesideCopy::~CBesideCopy() {
  if (!kept()) RemoveOwnCopy(m_name);
}
