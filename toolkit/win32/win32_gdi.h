// GDI objects that free themselves: nothing in the back end deletes a brush, bitmap, font or
// device context by hand, so no early return can leak one.
#pragma once

#include <windows.h>

#include <utility>

namespace vel::win32 {

// Owns one GDI object (brush, pen, bitmap, font); deletes it at the end of its life.
template <class T>
class ScopedGdiObj {
 public:
  ScopedGdiObj() = default;
  explicit ScopedGdiObj(T object) : object_(object) {}
  ~ScopedGdiObj() { reset(); }
  ScopedGdiObj(ScopedGdiObj&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ScopedGdiObj& operator=(ScopedGdiObj&& other) noexcept {
    if (this != &other) reset(std::exchange(other.object_, nullptr));
    return *this;
  }
  ScopedGdiObj(const ScopedGdiObj&) = delete;
  ScopedGdiObj& operator=(const ScopedGdiObj&) = delete;

  T get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset(T object = nullptr) {
    if (object_ && object_ != object) DeleteObject(object_);
    object_ = object;
  }

 private:
  T object_ = nullptr;
};

// A memory device context, deleted at the end of its life.
class AutoDeleteDC {
 public:
  explicit AutoDeleteDC(HDC dc) : dc_(dc) {}
  ~AutoDeleteDC() {
    if (dc_) DeleteDC(dc_);
  }
  AutoDeleteDC(const AutoDeleteDC&) = delete;
  AutoDeleteDC& operator=(const AutoDeleteDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// Selects an object into a device context and puts the previous one back at the end.
class ScopedSelectObject {
 public:
  ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~ScopedSelectObject() { SelectObject(dc_, old_); }
  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// The off-screen picture of a client area: drawn into dc(), copied to the target in one go at
// the end of its life, so labels over a repainted background never flicker.
class DoubleBuffer {
 public:
  DoubleBuffer(HDC target, const RECT& client)
      : target_(target),
        client_(client),
        mem_(CreateCompatibleDC(target)),
        bitmap_(Make(client.right > 1 ? client.right : 1, client.bottom > 1 ? client.bottom : 1)),
        select_(mem_.get(), bitmap_.get()) {}
  ~DoubleBuffer() {
    BitBlt(target_, 0, 0, client_.right, client_.bottom, mem_.get(), 0, 0, SRCCOPY);
  }
  DoubleBuffer(const DoubleBuffer&) = delete;
  DoubleBuffer& operator=(const DoubleBuffer&) = delete;
  HDC dc() const { return mem_.get(); }

 private:
  // A 32-bit section rather than a bitmap compatible with the screen: under Wine each of those
  // asks the server about the display (three round trips a paint), a section asks nothing.
  static HBITMAP Make(int width, int height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  }

  HDC target_;
  RECT client_;
  AutoDeleteDC mem_;
  ScopedGdiObj<HBITMAP> bitmap_;
  ScopedSelectObject select_;
};

}  // namespace vel::win32
