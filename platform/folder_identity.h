// Which folder a path names, as its file system knows it. Two paths that reach one folder give
// one identity, however they reach it: through a link that shows as a plain folder (a share
// whose server follows its own links), or a folder mounted a second time.
#pragma once

#include "platform/file_identity.h"

using FolderIdentity = FileIdentity;

// False where the system cannot tell: the 95/98/Me family opens no folders, and a folder may
// refuse to be opened.
bool IdentifyFolder(const char* path, FolderIdentity* identity);
