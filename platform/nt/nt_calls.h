// The NT family's own file calls, from ntdll.dll, looked up at run time: the 95/98/Me family's
// ntdll.dll has none of them, and a program that imported them would not start there. They
// open a name relative to a folder handle and can refuse to follow a link, which no Win32
// call of the systems the tool starts on can.
#pragma once

#include <windows.h>
#include <winternl.h>

struct NtCalls {
  NTSTATUS(NTAPI* createFile)
  (PHANDLE file, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes, PIO_STATUS_BLOCK status,
   PLARGE_INTEGER allocation, ULONG fileAttributes, ULONG share, ULONG disposition, ULONG options,
   PVOID ea, ULONG eaLength);
  NTSTATUS(NTAPI* queryDirectoryFile)
  (HANDLE folder, HANDLE event, PVOID apc, PVOID apcContext, PIO_STATUS_BLOCK status, PVOID buffer,
   ULONG length, FILE_INFORMATION_CLASS kind, BOOLEAN single, PUNICODE_STRING pattern,
   BOOLEAN restart);
  NTSTATUS(NTAPI* queryInformationFile)
  (HANDLE file, PIO_STATUS_BLOCK status, PVOID buffer, ULONG length, FILE_INFORMATION_CLASS kind);
  NTSTATUS(NTAPI* setInformationFile)
  (HANDLE file, PIO_STATUS_BLOCK status, PVOID buffer, ULONG length, FILE_INFORMATION_CLASS kind);
  ULONG(NTAPI* statusToError)(NTSTATUS status);
  BOOLEAN(NTAPI* equalText)(PCUNICODE_STRING a, PCUNICODE_STRING b, BOOLEAN ignoreCase);
};

// The calls, or null where ntdll.dll lacks any of them (the 95/98/Me family).
const NtCalls* TheNtCalls();

// NTSTATUS values the tool tells apart.
constexpr NTSTATUS kStatusSuccess = 0;
constexpr NTSTATUS kStatusNoMoreFiles = static_cast<NTSTATUS>(0x80000006);
constexpr NTSTATUS kStatusBufferOverflow = static_cast<NTSTATUS>(0x80000005);
constexpr NTSTATUS kStatusInvalidInfoClass = static_cast<NTSTATUS>(0xC0000003);
constexpr NTSTATUS kStatusNotImplemented = static_cast<NTSTATUS>(0xC0000002);
constexpr NTSTATUS kStatusInvalidParameter = static_cast<NTSTATUS>(0xC000000D);
constexpr NTSTATUS kStatusNoSuchFile = static_cast<NTSTATUS>(0xC000000F);
constexpr NTSTATUS kStatusSharingViolation = static_cast<NTSTATUS>(0xC0000043);
