// The notification icon: the latest record, retried while the shell refuses it, added again when
// the taskbar is made again.
#include "toolkit/win32/win32_tray.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/picture_scaling.h"
#include "toolkit/win32/win32_gdi.h"

namespace vel::win32 {
namespace {

constexpr wchar_t kTrayClass[] = L"VelmoraTray";

}  // namespace

Win32Tray::Win32Tray(HINSTANCE instance, std::function<void(int, int)> message)
    : message_(std::move(message)) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.lpszClassName = kTrayClass;
  RegisterClassExW(&wc);  // a second tray in the same process finds it there
  systemDpi_ = GetDpiForSystem();
  if (systemDpi_ == 0) systemDpi_ = 96;
  taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
  hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, kTrayClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                          instance, this);
  // Windows 10 and later would otherwise filter the broadcast for a process of another level.
  ChangeWindowMessageFilterEx(hwnd_, taskbarCreated_, MSGFLT_ALLOW, nullptr);
}

Win32Tray::~Win32Tray() {
  if (added_) {
    NOTIFYICONDATAW nid = ShellRecord();
    Shell(NIM_DELETE, nid);
  }
  if (hwnd_) DestroyWindow(hwnd_);
  if (icon_) DestroyIcon(icon_);
}

LRESULT CALLBACK Win32Tray::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Tray*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self ? self->OnMessage(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Win32Tray::OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kCallback) {
    // The mouse message arrives in lParam.
    message_(record_.hWnd, LOWORD(lp));
    return 0;
  }
  if (msg == WM_TIMER && wp == kRetryTimer) {
    Add();
    return 0;
  }
  if (msg == WM_DPICHANGED) {
    SetDpi(HIWORD(wp));
    return 0;
  }
  if (msg == taskbarCreated_ && taskbarCreated_ != 0) {
    // The taskbar was (re)made: our icon is gone from it. Add it again with the latest record,
    // its picture made afresh at the small-icon size of now.
    dpi_ = 0;
    if (added_ || pending_) {
      added_ = false;
      if (!Add()) RetryLater();
    }
    return 0;
  }
  if (msg == WM_CLOSE) return 0;  // only Exit ends the program
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void Win32Tray::SetDpi(UINT dpi) {
  dpi_ = dpi;
  if (!added_) return;
  NOTIFYICONDATAW nid = ShellRecord();  // the picture made again at the new size
  Shell(NIM_MODIFY, nid);
}

int Win32Tray::IconSize() const {
  UINT dpi = dpi_ ? dpi_ : GetDpiForWindow(hwnd_);
  if (dpi == 0) dpi = systemDpi_;
  const int size = GetSystemMetricsForDpi(SM_CXSMICON, dpi);
  return size > 0 ? size : 16;
}

HICON MakeIcon(const Canvas* original, int size) {
  if (!original || original->Width() <= 0 || original->Height() <= 0) return nullptr;
  const Canvas slotted = IconForSlot(*original, size);
  const Canvas* picture = &slotted;
  const int w = picture->Width(), h = picture->Height();
  BITMAPV5HEADER bi{};
  bi.bV5Size = sizeof(bi);
  bi.bV5Width = w;
  bi.bV5Height = -h;
  bi.bV5Planes = 1;
  bi.bV5BitCount = 32;
  bi.bV5Compression = BI_BITFIELDS;
  bi.bV5RedMask = 0x00FF0000;
  bi.bV5GreenMask = 0x0000FF00;
  bi.bV5BlueMask = 0x000000FF;
  bi.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  const ScopedGdiObj<HBITMAP> color(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi),
                                                     DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!color) return nullptr;
  std::memcpy(bits, picture->Argb().data(), static_cast<std::size_t>(w) * h * 4);
  // The mask marks the transparent pixels; word-aligned rows of one bit per pixel.
  const int stride = ((w + 15) / 16) * 2;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(stride) * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!picture->Opaque(x, y))
        mask[y * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  const ScopedGdiObj<HBITMAP> monochrome(CreateBitmap(w, h, 1, 1, mask.data()));
  ICONINFO info{TRUE, 0, 0, monochrome.get(), color.get()};
  return CreateIconIndirect(&info);  // copies both bitmaps
}

HICON Win32Tray::IconFor(const Canvas* picture) {
  if (!picture || picture->Width() <= 0 || picture->Height() <= 0) return nullptr;
  const int size = IconSize();
  if (icon_ && picture == iconPicture_ && iconVersion_ == picture->Version() && iconSize_ == size) {
    return icon_;
  }
  // The shell copied the old icon when it took the last request, which has returned.
  if (icon_) DestroyIcon(icon_);
  icon_ = MakeIcon(picture, size);
  iconPicture_ = picture;
  iconVersion_ = picture->Version();
  iconSize_ = size;
  ++iconsMade_;
  return icon_;
}

NOTIFYICONDATAW Win32Tray::ShellRecord() {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof(nid);
  nid.hWnd = hwnd_;
  nid.uID = record_.uID;
  static_assert(NIF_MESSAGE == kTrayMessage && NIF_ICON == kTrayIcon && NIF_TIP == kTrayTip);
  nid.uFlags = record_.uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
  nid.uCallbackMessage = kCallback;
  nid.hIcon = IconFor(record_.hIcon);
  // The runtime's tip is NUL-ended and padded; only the text before the NUL is shown.
  const std::size_t len = strnlen(record_.szTip.data(), record_.szTip.size());
  const std::wstring tip = Widen(std::string_view(record_.szTip.data(), len));
  const std::size_t n = std::min(tip.size(), std::size(nid.szTip) - 1);
  std::copy_n(tip.begin(), n, nid.szTip);
  nid.szTip[n] = L'\0';
  return nid;
}

bool Win32Tray::Shell(DWORD message, NOTIFYICONDATAW& nid) {
  if (shell_) return shell_(message, nid);
  return Shell_NotifyIconW(message, &nid) != FALSE;
}

bool Win32Tray::Add() {
  NOTIFYICONDATAW nid = ShellRecord();
  // An icon that is still there (a late TaskbarCreated, a double add) takes a modify instead.
  if (Shell(NIM_ADD, nid) || Shell(NIM_MODIFY, nid)) {
    added_ = true;
    pending_ = false;
    KillTimer(hwnd_, kRetryTimer);
    return true;
  }
  return false;
}

void Win32Tray::RetryLater() {
  pending_ = true;
  SetTimer(hwnd_, kRetryTimer, retryMs_, nullptr);
}

bool Win32Tray::NotifyIcon(TrayOp op, const TrayIconData& data) {
  switch (op) {
    case TrayOp::Add:
      if (taken_) return false;  // one icon per program
      record_ = data;
      // A kept add that the retry has shown since is taken now, with the latest record.
      if (Add()) return taken_ = true;
      // No taskbar yet (started with the session): try again until it is there.
      RetryLater();
      return false;
    case TrayOp::Modify: {
      if (!Names(data)) return false;
      record_ = data;
      if (!added_) return false;  // kept; the pending add shows it
      NOTIFYICONDATAW nid = ShellRecord();
      return Shell(NIM_MODIFY, nid);
    }
    case TrayOp::Delete: {
      if (!Names(data)) return false;
      record_ = data;
      KillTimer(hwnd_, kRetryTimer);
      pending_ = false;
      taken_ = false;
      if (!added_) return false;
      added_ = false;
      NOTIFYICONDATAW nid = ShellRecord();
      return Shell(NIM_DELETE, nid);
    }
  }
  return false;
}

}  // namespace vel::win32
