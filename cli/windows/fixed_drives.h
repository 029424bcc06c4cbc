// The operands of --all-drives: every drive that the system reports as fixed and local.
#pragma once

#include <string>
#include <vector>

// The roots ("C:\") of the drives whose type is DRIVE_FIXED, in the order of their letters.
// Removable, CD, network and RAM drives and unknown ones are left out.
std::vector<std::string> FixedDriveRoots();
