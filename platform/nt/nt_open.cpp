/*
 * Opens and creates files through the native calls that TheNtCalls supplies, and answers questions
 * about the handles that result. A walk's root goes through NtPathOf and is opened with a null
 * root handle; names below it are then opened against the handle of their folder. The volume read
 * once by QueryVolume is passed into QueryFacts, whose attributes and tag are what
 * StandsForAnotherPlace judges. No state is kept here, and where the native calls are not
 * available, the functions that need them report failure.
 */
#include "platform/nt/nt_open.h"

#include <vector>

#include "platform/nt/nt_calls.h"

namespace {

// The result borrows the characters of `text` and copies nothing, so `text` must outlive `name`
// and stay unchanged meanwhile.
bool MakeName(const std::wstring& text, UNICODE_STRING* name) {
  const size_t bytes = text.size() * sizeof(WCHAR);
  // 32767 characters make 65534 bytes and pass; 32768 make 65536, which would wrap to a length of
  // 0.
  if (bytes > 0xFFFE) return false;  // a UNICODE_STRING counts its bytes in 16 bits
  name->Buffer = const_cast<PWSTR>(text.c_str());
  name->Length = static_cast<USHORT>(bytes);
  name->MaximumLength = static_cast<USHORT>(bytes);
  return true;
}

NTSTATUS Create(HANDLE root, const std::wstring& name, ACCESS_MASK access, ULONG share,
                ULONG disposition, ULONG options, PSECURITY_DESCRIPTOR security, HANDLE* handle) {
  const NtCalls* nt = TheNtCalls();
  UNICODE_STRING text;
  // A missing call table and an overlong name both end here, before `text` is used; the error is
  // set by hand because no system call has run to set one.
  if (nt == nullptr || !MakeName(name, &text)) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return kStatusInvalidParameter;
  }
  OBJECT_ATTRIBUTES object = {};
  object.Length = sizeof object;
  object.RootDirectory = root;
  object.ObjectName = &text;
  // Without OBJ_INHERIT, the handle does not pass to child processes.
  object.Attributes = OBJ_CASE_INSENSITIVE;
  object.SecurityDescriptor = security;
  IO_STATUS_BLOCK status = {};
  HANDLE opened = nullptr;
  // Synchronous I/O requires SYNCHRONIZE in the access mask; the system refuses the one without
  // the other.
  const NTSTATUS result = nt->createFile(&opened, access | SYNCHRONIZE, &object, &status, nullptr,
                                         FILE_ATTRIBUTE_NORMAL, share, disposition,
                                         options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (result != kStatusSuccess) {
    // As the Win32 calls leave it: a file held by another process says so.
    SetLastError(nt->statusToError(result));
    return result;
  }
  *handle = opened;
  return result;
}

}  // namespace

NTSTATUS OpenRelative(HANDLE root, const std::wstring& name, ACCESS_MASK access, ULONG share,
                      ULONG options, HANDLE* handle) {
  return Create(root, name, access, share, FILE_OPEN, options, nullptr, handle);
}

NTSTATUS CreateRelative(HANDLE root, const std::wstring& name, ACCESS_MASK access, ULONG share,
                        ULONG options, PSECURITY_DESCRIPTOR security, HANDLE* handle) {
  return Create(root, name, access, share, FILE_CREATE, options, security, handle);
}

bool QueryFacts(HANDLE handle, uint64_t volume, HandleFacts* facts) {
  const NtCalls* nt = TheNtCalls();
  if (nt == nullptr) return false;
  IO_STATUS_BLOCK status = {};
  FILE_INTERNAL_INFORMATION internal = {};
  if (nt->queryInformationFile(handle, &status, &internal, sizeof internal,
                               FileInternalInformation) != kStatusSuccess) {
    return false;
  }
  // The identity is stored before the attributes are known, so after a false return `facts` may be
  // half filled.
  facts->identity.volume = volume;
  facts->identity.index = static_cast<uint64_t>(internal.IndexNumber.QuadPart);
  // The attributes and the reparse tag in one query; before Windows 2000, which has no reparse
  // points, the class is unknown and the basic one gives the attributes.
  FILE_ATTRIBUTE_TAG_INFORMATION tag = {};
  if (nt->queryInformationFile(handle, &status, &tag, sizeof tag, FileAttributeTagInformation) ==
      kStatusSuccess) {
    facts->attributes = tag.FileAttributes;
    facts->reparseTag = tag.ReparseTag;
    return true;
  }
  FILE_BASIC_INFORMATION basic = {};
  if (nt->queryInformationFile(handle, &status, &basic, sizeof basic, FileBasicInformation) !=
      kStatusSuccess) {
    return false;
  }
  facts->attributes = basic.FileAttributes;
  facts->reparseTag = 0;
  return true;
}

bool QueryVolume(HANDLE handle, uint64_t* volume) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) return false;
  *volume = information.dwVolumeSerialNumber;
  return true;
}

bool StandsForAnotherPlace(DWORD attributes, DWORD reparseTag) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  constexpr DWORD kNameSurrogate = 0x20000000;
  // A junction's tag 0xA0000003 has the surrogate bit, so it counts as another place; 0x80000013,
  // a deduplicated file, lacks it and is treated as the file itself.
  return reparseTag == 0 || (reparseTag & kNameSurrogate) != 0;
}

bool QueryName(HANDLE handle, std::wstring* name) {
  const NtCalls* nt = TheNtCalls();
  if (nt == nullptr) return false;
  // A name of up to 32767 characters, the longest a path can have, with its length before it.
  std::vector<ULONG> buffer(2 + 32768 * sizeof(WCHAR) / sizeof(ULONG));
  IO_STATUS_BLOCK status = {};
  const ULONG size = static_cast<ULONG>(buffer.size() * sizeof(ULONG));
  if (nt->queryInformationFile(handle, &status, buffer.data(), size, FileNameInformation) !=
      kStatusSuccess) {
    return false;
  }
  const ULONG bytes = buffer[0];
  // The length is checked before it is used, against the 65540 bytes that follow the length field;
  // the name has no terminator, so this count alone ends it.
  if (bytes > size - sizeof(ULONG) || bytes % sizeof(WCHAR) != 0) return false;
  name->assign(reinterpret_cast<const WCHAR*>(buffer.data() + 1), bytes / sizeof(WCHAR));
  return true;
}

bool SetAttributes(HANDLE handle, DWORD attributes) {
  const NtCalls* nt = TheNtCalls();
  if (nt == nullptr) return false;
  // Zero times leave the times as they are; no attribute at all is "normal".
  FILE_BASIC_INFORMATION basic = {};
  // The system reads zero attributes as "leave unchanged", so clearing the last one has to be
  // written as FILE_ATTRIBUTE_NORMAL.
  basic.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
  IO_STATUS_BLOCK status = {};
  return nt->setInformationFile(handle, &status, &basic, sizeof basic, FileBasicInformation) ==
         kStatusSuccess;
}

std::wstring NtPathOf(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') {
    // Without the final backslash the name would mean the drive's device, not its root folder.
    if (path.size() == 2) return L"\\??\\" + path + L"\\";
    if (path[2] == L'\\') return L"\\??\\" + path;
    return L"";  // relative to a drive's current folder
  }
  if (path.compare(0, 4, L"\\\\?\\") == 0) return L"\\??\\" + path.substr(4);
  if (path.size() > 2 && path[0] == L'\\' && path[1] == L'\\')
    return L"\\??\\UNC\\" + path.substr(2);
  return L"";
}

bool WideOfAnsi(const char* text, std::wstring* wide) {
  // With -1 as the length, the size includes the terminator: "abc" gives 4, and 3 characters are
  // kept below.
  const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (size <= 0) return false;
  std::vector<WCHAR> buffer(static_cast<size_t>(size));
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, buffer.data(), size) != size) return false;
  wide->assign(buffer.data(), static_cast<size_t>(size - 1));
  return true;
}

bool WideFolderOf(const std::string& path, std::wstring* folder) {
  const size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) return false;
  // For "C:\a.txt" the slash is at 2 and three characters are kept, "C:\", since "C:" alone would
  // mean the drive's current folder; "C:\dir\a.txt" gives "C:\dir".
  return WideOfAnsi(path.substr(0, slash == 2 ? 3 : slash).c_str(), folder);
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  const NtCalls* nt = TheNtCalls();
  UNICODE_STRING left, right;
  // False can also mean that no comparison was possible, so callers must not take it as proof that
  // the names differ.
  if (nt == nullptr || a.size() != b.size() || !MakeName(a, &left) || !MakeName(b, &right))
    return false;
  return nt->equalText(&left, &right, TRUE) != FALSE;
}
