// UTF-8 from UTF-16, encoded here: the converter of Windows 95 knows no UTF-8, and JSON is
// UTF-8 on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A surrogate without its partner, which is no character, becomes U+FFFD.
std::string Utf8FromUtf16(const uint16_t* text, size_t length);
