// What the Win32 back end's files share: the native records of windows and controls, unit and
// colour helpers, and the walk up a control's containers.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/picture_scaling.h"
#include "toolkit/win32/win32_backend.h"
#include "toolkit/win32/win32_gdi.h"

#include <commctrl.h>
#include <shellapi.h>

namespace vel::win32 {

constexpr wchar_t kHostClass[] = L"VelmoraHost";
constexpr wchar_t kFormClass[] = L"VelmoraForm";
constexpr wchar_t kPictureClass[] = L"VelmoraPicture";

// Twips to pixels at a DPI (1440 twips per inch).
inline int Px(double twips, UINT dpi) {
  return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

inline COLORREF ToColorRef(Rgb c) {
  return RGB(c.r, c.g, c.b);
}

// Canvas pixels (0xAARRGGBB) over a background, as opaque 0x00RRGGBB for a 32-bit DIB.
inline std::uint32_t Over(std::uint32_t argb, COLORREF back) {
  const std::uint32_t a = argb >> 24;
  if (a == 0xFF) return argb & 0xFFFFFF;
  const std::uint32_t br = GetRValue(back), bg = GetGValue(back), bb = GetBValue(back);
  auto mix = [a](std::uint32_t fg, std::uint32_t bgc) { return (fg * a + bgc * (255 - a)) / 255; };
  return (mix((argb >> 16) & 0xFF, br) << 16) | (mix((argb >> 8) & 0xFF, bg) << 8) |
         mix(argb & 0xFF, bb);
}

inline BITMAPINFO TopDownInfo(int width, int height, WORD bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = bits;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

// Windows store the backend in GWLP_USERDATA (set at WM_NCCREATE) and their runtime handle in
// the extra slot.
inline Win32Backend* BackendOf(HWND hwnd) {
  return reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}
inline void Attach(HWND hwnd, LPARAM lp) {
  const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
}
inline int HandleOf(HWND hwnd) {
  return static_cast<int>(GetWindowLongPtrW(hwnd, 0));
}

struct NativeControl {
  int handle = 0;
  int window = 0;
  int index = 0;
  ControlLayout layout;
  HWND hwnd = nullptr;                // native child; none for labels, lines and timers
  std::string text;                   // label caption
  std::vector<std::uint32_t> pixels;  // picture box content, opaque 0x00RRGGBB
  int pw = 0, ph = 0;
  // The content is held at the window's resolution (shown pixel for pixel), not at 96 DPI.
  bool atDevice = false;
  // Pixels added to the layout's size so that the caption fits with the font in use.
  int growW = 0, growH = 0;
  ScopedGdiObj<HBITMAP> bitmap;  // image content
};

// The DPI a picture box's content is placed for: whole-pixel repetition of a 96-DPI picture,
// or none for one held at the screen's resolution.
inline int PlacementDpi(const NativeControl& c, UINT windowDpi) {
  return c.atDevice ? 96 : static_cast<int>(windowDpi);
}

struct NativeWindow {
  int handle = 0;
  HWND hwnd = nullptr;
  FormLayout layout;
  UINT dpi = 96;
  HBRUSH brush = nullptr;         // the background: the system's, or ownBrush
  ScopedGdiObj<HBRUSH> ownBrush;  // made when the layout gives a colour
  HWND tooltip = nullptr;
  std::vector<std::unique_ptr<NativeControl>> controls;
};

// Calls visit(container) for each container of a control, nearest first, up to the window;
// stops early when visit returns false. Bounded, so a layout naming itself cannot hang us.
template <class Visit>
void ForEachContainer(const NativeWindow& w, std::string name, Visit visit) {
  for (int depth = 0; !name.empty() && depth < 16; ++depth) {
    const NativeControl* found = nullptr;
    for (const auto& c : w.controls) {
      if (c->layout.name == name) found = c.get();
    }
    if (!found || !visit(*found)) return;
    name = found->layout.container;
  }
}

}  // namespace vel::win32
