// A 32-bit program on 64-bit Windows is shown SysWOW64 where it names the system folder
// (System32): the system redirects its file names there. While an object of this class lives,
// the calling thread's file names are not redirected, so that a walk of the folder the user
// chose reaches that folder and no other. Redirection stays off for as short a time as it
// must: DLLs that the system loads for the thread meanwhile would come from the 64-bit folder.
//
// Where there is nothing to turn off (a 32-bit Windows, a 64-bit program, a system before XP
// x64, the native build), the object does nothing.
#pragma once

class CFileSystemRedirectionOff {
 public:
  CFileSystemRedirectionOff();
  ~CFileSystemRedirectionOff();
  CFileSystemRedirectionOff(const CFileSystemRedirectionOff&) = delete;
  CFileSystemRedirectionOff& operator=(const CFileSystemRedirectionOff&) = delete;

#ifdef _WIN32
 private:
  void* m_oldValue = nullptr;  // what the system hands back to turn it on again
  bool m_turnedOff = false;
#endif
};
