// Whether a file's name marks it as a program that Windows starts or loads: what the virus
// infects and a user runs.
#pragma once

#include <string>

// By the extension of the last name in `path`, without regard to case: .exe, .dll, .scr,
// .com, .cpl, .ocx. Not .sys: the files Windows holds so that nobody can read them beside it
// are its paging and hibernation files (pagefile.sys, hiberfil.sys, swapfile.sys), while
// the drivers it has loaded stay readable.
bool NamesAProgram(const std::string& path);
