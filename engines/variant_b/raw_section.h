// Mapping a relative virtual address to a file offset by the sections' raw data.
#pragma once

#include <cstdint>

#include "engines/common/pe_format.h"

// Finds the first section in table order whose raw data holds rva (VirtualAddress <= rva
// < VirtualAddress + SizeOfRawData, compared without overflow). On a match fills the
// section's index, rva's distance from VirtualAddress and the file offset
// PointerToRawData + delta (modulo 2^32), and returns true; otherwise leaves the outputs
// untouched and returns false.
bool FindRawSection(const IMAGE_SECTION_HEADER* table, uint32_t count, uint32_t rva,
                    uint32_t* index, uint32_t* delta, uint32_t* fileOffset);
