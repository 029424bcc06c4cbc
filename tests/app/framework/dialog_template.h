// Builds a dialog template in memory (DLGTEMPLATE followed by its items), so that a test can
// make exactly the dialog it needs without a resource file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class DialogTemplate {
 public:
  // Predefined control classes, by the atom the template format uses for them.
  enum : WORD { kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082 };

  // fontName null: no DS_SETFONT, the dialog uses the system font and its controls have none.
  DialogTemplate(DWORD style, short cx, short cy, const char* caption,
                 const char* fontName = "MS Sans Serif", WORD pointSize = 8) {
    if (fontName) style |= DS_SETFONT;
    PutDword(style);
    PutDword(0);  // extended style
    countAt_ = words_.size();
    words_.push_back(0);  // number of items, counted as they come
    PutShort(0);
    PutShort(0);
    PutShort(cx);
    PutShort(cy);
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the standard dialog class
    PutText(caption);
    if (fontName) {
      words_.push_back(pointSize);
      PutText(fontName);
    }
  }

  DialogTemplate& Add(WORD id, WORD classAtom, const char* text, DWORD style, short x, short y,
                      short cx, short cy) {
    PutItemHeader(id, style, x, y, cx, cy);
    words_.push_back(0xFFFF);
    words_.push_back(classAtom);
    PutText(text);
    words_.push_back(0);  // no creation data
    ++words_[countAt_];
    return *this;
  }

  // A control of a registered class given by name (e.g. "SysListView32").
  DialogTemplate& AddNamed(WORD id, const char* className, const char* text, DWORD style, short x,
                           short y, short cx, short cy) {
    PutItemHeader(id, style, x, y, cx, cy);
    PutText(className);
    PutText(text);
    words_.push_back(0);
    ++words_[countAt_];
    return *this;
  }

  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  // What every item starts with: style, no extended style, placement and id.
  void PutItemHeader(WORD id, DWORD style, short x, short y, short cx, short cy) {
    AlignDword();
    PutDword(style | WS_CHILD | WS_VISIBLE);
    PutDword(0);
    PutShort(x);
    PutShort(y);
    PutShort(cx);
    PutShort(cy);
    words_.push_back(id);
  }
  void PutDword(DWORD v) {
    words_.push_back(LOWORD(v));
    words_.push_back(HIWORD(v));
  }
  void PutShort(short v) { words_.push_back(static_cast<WORD>(v)); }
  void PutText(const char* text) {
    for (const char* p = text ? text : ""; *p; ++p)
      words_.push_back(static_cast<unsigned char>(*p));
    words_.push_back(0);
  }
  void AlignDword() {
    if (words_.size() % 2) words_.push_back(0);
  }

  std::vector<WORD> words_;
  size_t countAt_ = 0;
};

// Pumps the thread's messages until pred() holds or timeoutMs passes; returns pred().
template <typename Pred>
bool PumpUntil(Pred pred, DWORD timeoutMs = 5000) {
  DWORD start = ::GetTickCount();
  while (!pred()) {
    if (::GetTickCount() - start > timeoutMs) return false;
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(5);
  }
  return true;
}

inline void PumpPending() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}
