// Real 32-bit PE files that nobody here wrote: those that Debian's 32-bit Wine packages
// ship. The engines must find none of them infected.
#pragma once

#include <string>
#include <vector>

namespace testfs {

// Paths as this build sees them. Natively: every file of the packages wine32:i386 and
// libwine:i386 that begins with "MZ". Under Wine: the PE files of the packages' Windows
// library folder, through the Z: drive.
std::vector<std::string> WinePeCorpus();

}  // namespace testfs
