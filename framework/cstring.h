// CString: a narrow, growable text in the system's code page.
#pragma once

#include <string>

#include "framework/afx_types.h"

class CString {
 public:
  CString() = default;
  CString(const char* psz) : m_str(psz ? psz : "") {}  // NOLINT: implicit like the original
  CString(const CString&) = default;
  CString& operator=(const CString&) = default;
  CString& operator=(const char* psz);

  int GetLength() const { return static_cast<int>(m_str.size()); }
  BOOL IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }
  operator const char*() const { return m_str.c_str(); }
  const char* GetString() const { return m_str.c_str(); }

  CString& operator+=(const char* psz);
  CString& operator+=(const CString& str);
  CString& operator+=(char ch);

  // printf-style formatting; replaces the contents.
  void Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
  // Loads string resource nID of the application's module; FALSE (and empty) when absent.
  BOOL LoadString(UINT nID);

  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, const char* b);
  friend CString operator+(const char* a, const CString& b);
  friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
  friend bool operator==(const CString& a, const char* b) { return a.m_str == (b ? b : ""); }
  friend bool operator==(const char* a, const CString& b) { return b == a; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
  friend bool operator!=(const char* a, const CString& b) { return !(b == a); }

 private:
  std::string m_str;
};
