// Native (POSIX) implementation of the Win32 file functions the engines use.
//
// Behaviour kept from Win32, because the engines rely on it:
//  - SetFilePointer seeks absolutely; without a high part the distance is a signed 32-bit
//    value, so a negative result fails with INVALID_SET_FILE_POINTER and leaves the position,
//    and so does a new position that does not fit in 32 bits (a file of 4 GiB or more);
//  - only regular files are opened, without ever blocking (a FIFO is refused);
//  - ReadFile and WriteFile report short transfers through the byte count, not as failures;
//  - the read-only attribute is the owner's write permission; an open for writing of a file
//    without it fails even for root, as it would on Windows;
//  - share modes are modelled with advisory locks (flock): an open that shares nothing takes
//    an exclusive lock, any other open a shared one, and a conflicting open fails at once
//    with ERROR_SHARING_VIOLATION. Both sides must come through this layer.
// Writes, flushes, creations and removals are noted in the file operation log when a test
// has installed one (file_operation_log.h).
// Only what the engines and their tests need is here.
#pragma once

#include <cstdint>

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef void* HANDLE;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;
typedef const char* LPCSTR;
typedef char CHAR;
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define INVALID_SET_FILE_POINTER (static_cast<DWORD>(0xFFFFFFFF))
#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(0xFFFFFFFF))

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

#define ERROR_SUCCESS 0u
#define ERROR_FILE_EXISTS 80u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_WRITE_FAULT 29u
#define ERROR_READ_FAULT 30u
#define ERROR_SHARING_VIOLATION 32u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_NEGATIVE_SEEK 131u

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES security, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped);
DWORD SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod);
// The file's data on the disk (fdatasync): what a repair writes counts only once it is there.
BOOL FlushFileBuffers(HANDLE file);
BOOL CloseHandle(HANDLE object);
DWORD GetFileAttributesA(LPCSTR fileName);
BOOL SetFileAttributesA(LPCSTR fileName, DWORD fileAttributes);
// Copies the content and the read-only attribute; an existing read-only destination is
// refused, as on Windows. A copy that fails part way leaves no destination behind.
BOOL CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists);
// Removes a file; a read-only file or a directory is refused, as on Windows.
BOOL DeleteFileA(LPCSTR fileName);
DWORD GetLastError();
void SetLastError(DWORD errorCode);

// Not Win32: the handle of a descriptor that the caller opened and keeps (CloseHandle is not
// to be called on it), for engines that read a file the native scanner already holds.
HANDLE HandleFromFd(int fd);
