// Pictures, images, labels and lines: painted off screen, then copied in one go.
#include "toolkit/win32/win32_private.h"

#include <algorithm>
#include <cmath>

namespace vel::win32 {

RECT Win32Backend::SetPictureBits(NativeWindow& w, NativeControl& c, const Canvas& picture) {
  const COLORREF back = c.layout.hasBackColor ? ToColorRef(c.layout.backColor) : BackgroundOf(w);
  const auto& argb = picture.Argb();
  const int pw = picture.Width(), ph = picture.Height();
  const bool atDevice = picture.DeviceScale() != 1;
  if (pw != c.pw || ph != c.ph || atDevice != c.atDevice || c.pixels.size() != argb.size() ||
      argb.size() != static_cast<std::size_t>(pw) * ph) {
    c.pw = pw;
    c.ph = ph;
    c.atDevice = atDevice;
    c.pixels.resize(argb.size());
    for (std::size_t i = 0; i < argb.size(); ++i) c.pixels[i] = Over(argb[i], back);
    return RECT{0, 0, pw, ph};
  }
  // Same size: only the pixels that changed, and the rectangle around them.
  RECT changed{pw, ph, 0, 0};
  for (int y = 0; y < ph; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * pw;
    for (int x = 0; x < pw; ++x) {
      const std::uint32_t p = Over(argb[row + x], back);
      if (c.pixels[row + x] == p) continue;
      c.pixels[row + x] = p;
      changed.left = std::min<LONG>(changed.left, x);
      changed.top = std::min<LONG>(changed.top, y);
      changed.right = std::max<LONG>(changed.right, x + 1);
      changed.bottom = y + 1;
    }
  }
  return changed.right > changed.left ? changed : RECT{0, 0, 0, 0};
}

void Win32Backend::UpdateImage(NativeWindow& w, NativeControl& c, const Canvas& original) {
  if (original.Width() <= 0 || original.Height() <= 0) return;
  // Repeated to the window's DPI like every picture; the static control shows it unscaled.
  const RECT box = ControlRect(w, c);
  const Canvas picture =
      RepeatPixels(original, PlacePicture(original.Width(), original.Height(), box.right - box.left,
                                          box.bottom - box.top, static_cast<int>(w.dpi))
                                 .factor);
  // 24-bit on purpose: a 32-bit bitmap makes the static control keep a copy of its own.
  const int width = picture.Width(), height = picture.Height();
  BITMAPINFO bi = TopDownInfo(width, height, 24);
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp) return;
  const COLORREF back = BackgroundOf(w);
  const int stride = ((width * 3 + 3) / 4) * 4;
  auto* row = static_cast<std::uint8_t*>(bits);
  for (int y = 0; y < height; ++y, row += stride) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = Over(picture.PixelArgb(x, y), back);
      row[x * 3 + 0] = static_cast<std::uint8_t>(p & 0xFF);
      row[x * 3 + 1] = static_cast<std::uint8_t>((p >> 8) & 0xFF);
      row[x * 3 + 2] = static_cast<std::uint8_t>((p >> 16) & 0xFF);
    }
  }
  auto old = reinterpret_cast<HBITMAP>(
      SendMessageW(c.hwnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)));
  // The control hands back the bitmap it showed before: ours, freed as the new one takes its
  // place, or (never with 24 bits) one it made itself.
  ScopedGdiObj<HBITMAP> replaced(old != c.bitmap.get() && old != bmp ? old : nullptr);
  c.bitmap.reset(bmp);
  // The static control sizes itself to the bitmap; the layout's box wins (and clips).
  const RECT r = ControlRect(w, c);
  SetWindowPos(c.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Backend::Repaint(int control, const Canvas& picture) {
  NativeControl* c = FindControl(control);
  if (!c || !c->hwnd) return;
  NativeWindow* w = FindWin(c->window);
  if (!w) return;
  if (c->layout.kind == ControlKind::Image) {
    UpdateImage(*w, *c, picture);
    return;
  }
  const RECT changed = SetPictureBits(*w, *c, picture);
  if (IsRectEmpty(&changed)) return;  // nothing changed: nothing to repaint
  // The changed pixels where PaintPicture places them (labels painted over the picture are
  // painted again within that rectangle too).
  RECT client{};
  GetClientRect(c->hwnd, &client);
  const PicturePlacement at =
      PlacePicture(c->pw, c->ph, client.right, client.bottom, PlacementDpi(*c, w->dpi));
  const RECT damaged{at.left + changed.left * at.factor, at.top + changed.top * at.factor,
                     at.left + changed.right * at.factor, at.top + changed.bottom * at.factor};
  InvalidateRect(c->hwnd, &damaged, FALSE);
}

// ---- painting

void Win32Backend::PaintPainted(const NativeWindow& w, HDC dc, HWND parent) {
  for (const auto& cp : w.controls) {
    const NativeControl& c = *cp;
    if (c.layout.kind != ControlKind::Label && c.layout.kind != ControlKind::Line) continue;
    HWND owner = nullptr;
    const POINT o = ContainerOrigin(w, c.layout.container, owner);
    if (owner != parent || !EffectivelyVisible(w, c)) continue;
    if (c.layout.kind == ControlKind::Line) {
      const int width =
          std::max(1, static_cast<int>(std::lround(c.layout.lineWidth * w.dpi / 96.0)));
      const ScopedGdiObj<HPEN> pen(CreatePen(PS_SOLID, width, ToColorRef(c.layout.foreColor)));
      const ScopedSelectObject select(dc, pen.get());
      MoveToEx(dc, Px(o.x + c.layout.left, w.dpi), Px(o.y + c.layout.top, w.dpi), nullptr);
      LineTo(dc, Px(o.x + c.layout.width, w.dpi), Px(o.y + c.layout.height, w.dpi));
      continue;
    }
    RECT r = ControlRect(w, c);
    if (!c.layout.transparent) {
      const COLORREF back =
          c.layout.hasBackColor ? ToColorRef(c.layout.backColor) : BackgroundOf(w);
      FillRect(dc, &r, ScopedGdiObj<HBRUSH>(CreateSolidBrush(back)).get());
    }
    const ScopedSelectObject font(dc, FontFor(w, c.layout.font, c.layout.font.bold));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToColorRef(c.layout.foreColor));
    const std::wstring text = Widen(c.text);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_NOPREFIX | DT_WORDBREAK | (c.layout.centered ? DT_CENTER : DT_LEFT));
  }
}

void Win32Backend::PaintWindow(NativeWindow& w, HDC dc) {
  RECT client{};
  GetClientRect(w.hwnd, &client);
  const DoubleBuffer buffer(dc, client);
  FillRect(buffer.dc(), &client, w.brush);
  PaintPainted(w, buffer.dc(), w.hwnd);
}

void Win32Backend::PaintPicture(NativeWindow& w, NativeControl& c, HDC dc) {
  RECT client{};
  GetClientRect(c.hwnd, &client);
  const DoubleBuffer buffer(dc, client);
  const HDC mem = buffer.dc();
  const COLORREF back = c.layout.hasBackColor ? ToColorRef(c.layout.backColor) : RGB(0, 0, 0);
  FillRect(mem, &client, ScopedGdiObj<HBRUSH>(CreateSolidBrush(back)).get());
  if (c.pw > 0 && c.ph > 0 && c.pixels.size() == static_cast<std::size_t>(c.pw) * c.ph) {
    BITMAPINFO bi = TopDownInfo(c.pw, c.ph, 32);
    // A picture of 96 DPI is shown bigger on a denser screen by repeating each pixel a whole
    // number of times (never blended), centred in the box; one held at the window's
    // resolution is shown pixel for pixel.
    const PicturePlacement at =
        PlacePicture(c.pw, c.ph, client.right, client.bottom, PlacementDpi(c, w.dpi));
    if (at.factor == 1) {
      SetDIBitsToDevice(mem, at.left, at.top, c.pw, c.ph, 0, 0, 0, c.ph, c.pixels.data(), &bi,
                        DIB_RGB_COLORS);
    } else {
      SetStretchBltMode(mem, COLORONCOLOR);
      StretchDIBits(mem, at.left, at.top, c.pw * at.factor, c.ph * at.factor, 0, 0, c.pw, c.ph,
                    c.pixels.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
    }
  }
  PaintPainted(w, mem, c.hwnd);
}

int Win32Backend::LabelAt(const NativeWindow& w, HWND parent, POINT p) const {
  int hit = 0;
  for (const auto& cp : w.controls) {
    const NativeControl& c = *cp;
    if (c.layout.kind != ControlKind::Label || !EffectivelyVisible(w, c)) continue;
    HWND owner = nullptr;
    ContainerOrigin(w, c.layout.container, owner);
    const RECT r = ControlRect(w, c);
    if (owner == parent && PtInRect(&r, p)) hit = c.handle;  // the last painted is on top
  }
  return hit;
}
}  // namespace vel::win32
