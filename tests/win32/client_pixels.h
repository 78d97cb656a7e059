// What a window paints into its client area, as 0x00RRGGBB pixels, row by row from the top; and
// a window moved to another DPI as Windows moves it.
#pragma once

#include "text/wide_text_win32.h"  // windows.h without its clashing names

#include <cstdint>
#include <vector>

namespace vel::test {

enum class Background {
  None,  // the window paints every pixel itself
  Face,  // the dialog face first, as a control that erases with its parent's colour expects
};

inline std::vector<std::uint32_t> ClientPixels(HWND hwnd, int& width, int& height,
                                               Background background = Background::None) {
  RECT r{};
  GetClientRect(hwnd, &r);
  width = r.right;
  height = r.bottom;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, dib);
  LPARAM what = PRF_CLIENT;
  if (background == Background::Face) {
    RECT all{0, 0, width, height};
    FillRect(mem, &all, GetSysColorBrush(COLOR_BTNFACE));
    what |= PRF_ERASEBKGND;
  }
  SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), what);
  GdiFlush();
  std::vector<std::uint32_t> pixels(static_cast<const std::uint32_t*>(bits),
                                    static_cast<const std::uint32_t*>(bits) + width * height);
  for (auto& p : pixels) p &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// Tells the window its monitor's DPI changed, with the size Windows would suggest.
inline void ChangeDpi(HWND hwnd, UINT dpi) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  RECT suggested{r.left, r.top, r.left + MulDiv(r.right - r.left, dpi, 96),
                 r.top + MulDiv(r.bottom - r.top, dpi, 96)};
  SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

}  // namespace vel::test
