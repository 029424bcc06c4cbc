// What the scanner benchmark's references read of each file: the DOS header, the PE headers
// at e_lfanew, the section table, and the 768-byte window at the entry point; what any PE
// check must read at the least.
#pragma once

// True when the open file has a readable PE header, section table and entry window.
bool CheckHeaders(int fd);

// Opens `path` as the scanner does (no link followed, no blocking) and checks its headers;
// false when it could not be opened. *image tells whether the headers were good.
bool CheckFileHeaders(const char* path, bool* image);
