// Preparing an infected file for its repair in place.
#pragma once

// Clears the read-only and hidden attributes of the file at path, so that it can be opened
// for writing. They are not set again after the repair.
void ClearReadOnlyAndHidden(const char* path);
