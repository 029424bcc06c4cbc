// Opening one name relative to a folder handle, as the NT family's own call does it, and
// telling what the handle then stands for. A name is one component: it cannot climb out of
// the folder, and with FILE_OPEN_REPARSE_POINT a link under it is opened itself, never
// followed (where the system has links at all).
#pragma once

#include <windows.h>
#include <winternl.h>

#include <string>

#include "platform/file_identity.h"

// What a handle stands for.
struct HandleFacts {
  FileIdentity identity;
  DWORD attributes = 0;
  DWORD reparseTag = 0;  // valid when attributes has FILE_ATTRIBUTE_REPARSE_POINT
};

// Opens `name` below `root` (null: `name` is a whole NT path such as "\??\C:\dir"), FILE_OPEN
// with the access, share mode and options given (synchronous I/O is always added). Gives the
// NT status; *handle is set only on success. The Win32 error of a failure is left for
// GetLastError.
NTSTATUS OpenRelative(HANDLE root, const std::wstring& name, ACCESS_MASK access, ULONG share,
                      ULONG options, HANDLE* handle);

// Makes `name` below `root` new (FILE_CREATE: never an existing file, never through a link)
// with the security descriptor given (may be null).
NTSTATUS CreateRelative(HANDLE root, const std::wstring& name, ACCESS_MASK access, ULONG share,
                        ULONG options, PSECURITY_DESCRIPTOR security, HANDLE* handle);

// The file index, attributes and (for a reparse point) its tag, with `volume` as the volume:
// that of the folder it was opened in, for a file or a plain folder is on its folder's volume
// (a volume mounted in a folder is a reparse point). False when the system cannot tell.
bool QueryFacts(HANDLE handle, uint64_t volume, HandleFacts* facts);

// The serial number of the volume behind the handle. Under Wine this costs as much as a few
// opens (it reads the device), so it is asked once for the walk's root, not for each file.
bool QueryVolume(HANDLE handle, uint64_t* volume);

// Whether a reparse point stands for another place: a junction, a symbolic link, a volume
// mounted in a folder (name surrogates), or a point whose tag the system left unset (Wine
// sets none). Other reparse points keep their data elsewhere but are the file itself.
bool StandsForAnotherPlace(DWORD attributes, DWORD reparseTag);

// The name the system gives the file behind the handle, from the volume's root ("\dir\name").
bool QueryName(HANDLE handle, std::wstring* name);

// Whether two names are the same as the file system compares them: without regard to case.
bool SameName(const std::wstring& a, const std::wstring& b);

// Sets the attributes of the file behind the handle (opened with FILE_WRITE_ATTRIBUTES).
bool SetAttributes(HANDLE handle, DWORD attributes);

// The NT form of a full Win32 path: "C:\dir" as "\??\C:\dir", "C:" as "\??\C:\", and
// "\\server\share\dir" as "\??\UNC\server\share\dir". Empty when the path is neither.
std::wstring NtPathOf(const std::wstring& path);

// The wide form of a text in the system's code page; false when it does not convert.
bool WideOfAnsi(const char* text, std::wstring* wide);

// The folder of a full path in the system's code page, in wide form ("C:\" for a file at the
// root of a drive); false when the path names no folder or does not convert.
bool WideFolderOf(const std::string& path, std::wstring* folder);
