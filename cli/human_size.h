// A size as a person reads it: "512 bytes", "1.5 KiB", "12.3 MiB", "1.86 GiB" (powers of
// 1024, three significant digits from KiB on).
#pragma once

#include <cstdint>
#include <string>

std::string HumanSize(uint64_t bytes);
