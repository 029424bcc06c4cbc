// The root class and the small value types shared by the whole dialog layer.
#pragma once

#ifdef UNICODE
#error "The dialog layer is narrow (ANSI) only; build without UNICODE."
#endif

#include <windows.h>

// The root of the class tree: polymorphic and not copyable.
class CObject {
 public:
  virtual ~CObject() = default;

 protected:
  CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

struct CPoint : POINT {
  CPoint() {
    x = 0;
    y = 0;
  }
  CPoint(int initX, int initY) {
    x = initX;
    y = initY;
  }
};

struct CSize : SIZE {
  CSize() {
    cx = 0;
    cy = 0;
  }
  CSize(int initCX, int initCY) {
    cx = initCX;
    cy = initCY;
  }
};

struct CRect : RECT {
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  CRect(const RECT& rc) : RECT(rc) {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  BOOL PtInRect(POINT pt) const { return ::PtInRect(this, pt); }
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
};
