/*
 * Builds and changes the text held in one std::string. Null pointers count as empty text in
 * assignment and appending, and Format and LoadString fill a temporary buffer before replacing the
 * contents.
 */
#include "framework/cstring.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

CString& CString::operator=(const char* psz) {
  m_str = psz ? psz : "";
  return *this;
}

CString& CString::operator+=(const char* psz) {
  if (psz) m_str += psz;
  return *this;
}

CString& CString::operator+=(const CString& str) {
  m_str += str.m_str;
  return *this;
}

CString& CString::operator+=(char ch) {
  m_str += ch;
  return *this;
}

void CString::Format(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  va_list measure;
  va_copy(measure, args);
  // Measuring uses up its argument list, hence the copy. Formatting 42 with %d needs 2 characters
  // and a buffer of 3.
  int needed = std::vsnprintf(nullptr, 0, pszFormat, measure);
  va_end(measure);
  if (needed < 0) {
    m_str.clear();
  } else {
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), pszFormat, args);
    // The old text is replaced only after formatting, so an argument may point into this same
    // string.
    m_str.assign(buffer.data(), static_cast<size_t>(needed));
  }
  va_end(args);
}

BOOL CString::LoadString(UINT nID) {
  // LoadString truncates silently, so grow until the text fits with room to spare.
  HINSTANCE hInstance = ::GetModuleHandleA(nullptr);
  for (int size = 256; size <= 65536; size *= 4) {
    std::vector<char> buffer(static_cast<size_t>(size));
    int length = ::LoadStringA(hInstance, nID, buffer.data(), size);
    // A length of 255 in a buffer of 256 may mean a cut text, so the next try uses 1024.
    if (length < size - 1) {
      m_str.assign(buffer.data(), static_cast<size_t>(length > 0 ? length : 0));
      return length > 0;
    }
  }
  m_str.clear();
  return FALSE;
}

CString operator+(const CString& a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}

CString operator+(const CString& a, const char* b) {
  CString r(a);
  r += b;
  return r;
}

CString operator+(const char* a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
