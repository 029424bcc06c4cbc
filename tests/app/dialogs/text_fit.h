// Whether a static text control shows all of its text. A font that draws wider than it
// measures (a substitute for a font the system lacks) leaves the measured width too narrow:
// the last characters fall off the control's edge, or a last word wraps into a line that the
// control cuts off. So the text is drawn with the control's font into a bitmap, and the
// rightmost inked column must lie inside the control; and wrapped at the control's width the
// text must take one line.
#pragma once

#include <windows.h>

#include <string>

struct TextFit {
  int inkWidth = 0;     // columns from the left edge to the last inked one
  int clientWidth = 0;  // what the control has for it
  int lines = 0;        // lines the text takes wrapped at the control's width
  bool Fits() const { return inkWidth > 0 && inkWidth <= clientWidth && lines == 1; }
};

inline TextFit MeasureTextFit(HWND control) {
  TextFit fit;
  char text[512] = "";
  int length = GetWindowTextA(control, text, sizeof text);
  RECT client;
  GetClientRect(control, &client);
  fit.clientWidth = client.right;
  if (length <= 0) return fit;

  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldFont =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));

  RECT one = {0, 0, 0, 0};
  DrawTextA(dc, text, length, &one, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  RECT wrapped = {0, 0, fit.clientWidth, 0};
  DrawTextA(dc, text, length, &wrapped, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  fit.lines = one.bottom > 0 ? (wrapped.bottom + one.bottom - 1) / one.bottom : 0;

  // Room for twice the measured width, so that ink past the measure is seen too.
  const int width = 2 * one.right + 16, height = one.bottom + 4;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr && bits != nullptr) {
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT at = {0, 0, width, height};
    DrawTextA(dc, text, length, &at, DT_SINGLELINE | DT_NOPREFIX);
    GdiFlush();
    const DWORD* pixels = static_cast<const DWORD*>(bits);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if ((pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF && x + 1 > fit.inkWidth)
          fit.inkWidth = x + 1;
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
  }
  SelectObject(dc, oldFont);
  DeleteDC(dc);
  return fit;
}

// For a failure message: "ink 120 of 118 px, 2 lines".
inline std::string Describe(const TextFit& fit) {
  return "ink " + std::to_string(fit.inkWidth) + " of " + std::to_string(fit.clientWidth) +
         " px, " + std::to_string(fit.lines) + " line(s)";
}
