/*
 * Turns UTF-16 units into UTF-8 in one pass: a surrogate pair is first joined into one code point,
 * then each code point is written as one to four bytes.
 */
#include "cli/utf8_from_utf16.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void Append(uint32_t code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string Utf8FromUtf16(const uint16_t* text, size_t length) {
  std::string out;
  // Exact for ASCII only; a single unit can need three bytes, and the string then grows.
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const uint32_t unit = text[i];
    if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(text[i + 1])) {
      // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80;
      // the low half is then stepped over.
      Append(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u), &out);
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      Append(kReplacement, &out);
    } else {
      Append(unit, &out);
    }
  }
  return out;
}
