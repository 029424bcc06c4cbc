// The parts of the PE/COFF format the engines read. On Windows these are the platform's own
// structures; elsewhere the same names are declared here from the published format.
// Sizes and the offsets the engines rely on are checked on both.
#pragma once

#include <cstddef>

#include "platform/win32_api.h"

#ifndef _WIN32
#define IMAGE_DOS_SIGNATURE 0x5A4D
#define IMAGE_NT_SIGNATURE 0x00004550
#define IMAGE_FILE_MACHINE_I386 0x014C
#define IMAGE_FILE_EXECUTABLE_IMAGE 0x0002
#define IMAGE_FILE_DLL 0x2000
#define IMAGE_SUBSYSTEM_NATIVE 1
#define IMAGE_SCN_MEM_WRITE 0x80000000u
#define IMAGE_NUMBEROF_DIRECTORY_ENTRIES 16
#define IMAGE_SIZEOF_SHORT_NAME 8

#pragma pack(push, 4)
struct IMAGE_DOS_HEADER {
  WORD e_magic;
  WORD e_cblp;
  WORD e_cp;
  WORD e_crlc;
  WORD e_cparhdr;
  WORD e_minalloc;
  WORD e_maxalloc;
  WORD e_ss;
  WORD e_sp;
  WORD e_csum;
  WORD e_ip;
  WORD e_cs;
  WORD e_lfarlc;
  WORD e_ovno;
  WORD e_res[4];
  WORD e_oemid;
  WORD e_oeminfo;
  WORD e_res2[10];
  LONG e_lfanew;
};

struct IMAGE_FILE_HEADER {
  WORD Machine;
  WORD NumberOfSections;
  DWORD TimeDateStamp;
  DWORD PointerToSymbolTable;
  DWORD NumberOfSymbols;
  WORD SizeOfOptionalHeader;
  WORD Characteristics;
};

struct IMAGE_DATA_DIRECTORY {
  DWORD VirtualAddress;
  DWORD Size;
};

struct IMAGE_OPTIONAL_HEADER32 {
  WORD Magic;
  BYTE MajorLinkerVersion;
  BYTE MinorLinkerVersion;
  DWORD SizeOfCode;
  DWORD SizeOfInitializedData;
  DWORD SizeOfUninitializedData;
  DWORD AddressOfEntryPoint;
  DWORD BaseOfCode;
  DWORD BaseOfData;
  DWORD ImageBase;
  DWORD SectionAlignment;
  DWORD FileAlignment;
  WORD MajorOperatingSystemVersion;
  WORD MinorOperatingSystemVersion;
  WORD MajorImageVersion;
  WORD MinorImageVersion;
  WORD MajorSubsystemVersion;
  WORD MinorSubsystemVersion;
  DWORD Win32VersionValue;
  DWORD SizeOfImage;
  DWORD SizeOfHeaders;
  DWORD CheckSum;
  WORD Subsystem;
  WORD DllCharacteristics;
  DWORD SizeOfStackReserve;
  DWORD SizeOfStackCommit;
  DWORD SizeOfHeapReserve;
  DWORD SizeOfHeapCommit;
  DWORD LoaderFlags;
  DWORD NumberOfRvaAndSizes;
  IMAGE_DATA_DIRECTORY DataDirectory[IMAGE_NUMBEROF_DIRECTORY_ENTRIES];
};

struct IMAGE_NT_HEADERS32 {
  DWORD Signature;
  IMAGE_FILE_HEADER FileHeader;
  IMAGE_OPTIONAL_HEADER32 OptionalHeader;
};

struct IMAGE_SECTION_HEADER {
  BYTE Name[IMAGE_SIZEOF_SHORT_NAME];
  union {
    DWORD PhysicalAddress;
    DWORD VirtualSize;
  } Misc;
  DWORD VirtualAddress;
  DWORD SizeOfRawData;
  DWORD PointerToRawData;
  DWORD PointerToRelocations;
  DWORD PointerToLinenumbers;
  WORD NumberOfRelocations;
  WORD NumberOfLinenumbers;
  DWORD Characteristics;
};
#pragma pack(pop)
#endif  // !_WIN32

// Sizes of the on-disk records, and the offsets the engines decode by hand.
constexpr size_t kDosHeaderSize = 64;
constexpr size_t kNtHeadersSize = 248;  // signature, file header, PE32 optional header
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kDosLfanewOffset = 0x3C;
// "ZM": the DOS signature with its two bytes swapped, taken for a DOS header as well.
constexpr WORD kDosSignatureSwapped = 0x4D5A;

static_assert(sizeof(IMAGE_DOS_HEADER) == kDosHeaderSize, "DOS header is 64 bytes");
static_assert(offsetof(IMAGE_DOS_HEADER, e_lfanew) == kDosLfanewOffset, "e_lfanew at 0x3C");
static_assert(sizeof(IMAGE_NT_HEADERS32) == kNtHeadersSize, "PE32 headers are 248 bytes");
static_assert(sizeof(IMAGE_FILE_HEADER) == 20, "file header is 20 bytes");
static_assert(sizeof(IMAGE_OPTIONAL_HEADER32) == 224, "PE32 optional header is 224 bytes");
static_assert(sizeof(IMAGE_SECTION_HEADER) == kSectionHeaderSize, "section header is 40 bytes");
static_assert(offsetof(IMAGE_NT_HEADERS32, FileHeader) == 4, "file header follows the signature");
static_assert(offsetof(IMAGE_NT_HEADERS32, OptionalHeader) == 24, "optional header at 24");
static_assert(offsetof(IMAGE_OPTIONAL_HEADER32, AddressOfEntryPoint) == 0x10, "entry point");
static_assert(offsetof(IMAGE_OPTIONAL_HEADER32, ImageBase) == 0x1C, "image base");
static_assert(offsetof(IMAGE_SECTION_HEADER, VirtualAddress) == 12, "section VirtualAddress");
static_assert(offsetof(IMAGE_SECTION_HEADER, SizeOfRawData) == 16, "section SizeOfRawData");
static_assert(offsetof(IMAGE_SECTION_HEADER, PointerToRawData) == 20, "section PointerToRawData");
static_assert(offsetof(IMAGE_SECTION_HEADER, Characteristics) == 36, "section Characteristics");
static_assert(offsetof(IMAGE_FILE_HEADER, NumberOfSections) == 2, "NumberOfSections");

// Offsets of the fields decoded from byte buffers of the 248 PE header bytes and of one
// section header.
constexpr size_t kNtSectionCountOffset =
    offsetof(IMAGE_NT_HEADERS32, FileHeader) + offsetof(IMAGE_FILE_HEADER, NumberOfSections);
constexpr size_t kNtEntryPointOffset = offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                                       offsetof(IMAGE_OPTIONAL_HEADER32, AddressOfEntryPoint);
constexpr size_t kNtImageBaseOffset =
    offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + offsetof(IMAGE_OPTIONAL_HEADER32, ImageBase);
constexpr size_t kSectionVirtualAddressOffset = offsetof(IMAGE_SECTION_HEADER, VirtualAddress);
constexpr size_t kSectionRawSizeOffset = offsetof(IMAGE_SECTION_HEADER, SizeOfRawData);
constexpr size_t kSectionRawDataOffset = offsetof(IMAGE_SECTION_HEADER, PointerToRawData);
static_assert(kNtSectionCountOffset + 2 <= kNtHeadersSize &&
                  kNtEntryPointOffset + 4 <= kNtHeadersSize &&
                  kNtImageBaseOffset + 4 <= kNtHeadersSize,
              "the decoded PE header fields lie inside the 248 bytes");

// The structures are filled straight from file bytes; that reads the fields right only on a
// little-endian host, which both builds are.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "little-endian host");
