// The notification icon: the latest record, retried while the shell refuses it, added again when
// the taskbar is made again.
#include "toolkit/win32/win32_private.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vel::win32 {

void Win32Backend::SetTrayDpi(UINT dpi) {
  trayDpi_ = dpi;
  if (!trayAdded_) return;
  NOTIFYICONDATAW nid = TrayRecord();  // the picture made again at the new size
  Shell(NIM_MODIFY, nid);
}

int Win32Backend::TrayIconSize() const {
  UINT dpi = trayDpi_ ? trayDpi_ : GetDpiForWindow(host_);
  if (dpi == 0) dpi = systemDpi_;
  const int size = GetSystemMetricsForDpi(SM_CXSMICON, dpi);
  return size > 0 ? size : 16;
}

namespace {

// A picture made at the shell's small-icon size by whole-pixel repetition, so the shell never
// scales it (a 20-pixel gauge shrunk to 16 loses rows).
HICON MakeIcon(const Canvas& original, int size) {
  const Canvas slotted = IconForSlot(original, size);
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

bool Drawable(const Canvas* picture) {
  return picture && picture->Width() > 0 && picture->Height() > 0;
}

}  // namespace

HICON Win32Backend::IconFor(const Canvas* original) {
  if (!Drawable(original)) return nullptr;
  const int size = TrayIconSize();
  auto it = icons_.find(original);
  if (it != icons_.end() && it->second.version == original->Version() && it->second.size == size) {
    return it->second.icon;
  }
  HICON icon = MakeIcon(*original, size);
  if (it != icons_.end()) DestroyIcon(it->second.icon);
  icons_[original] = CachedIcon{icon, original->Version(), size};
  return icon;
}

HICON Win32Backend::TrayIconFor(const Canvas* original) {
  if (!Drawable(original)) return nullptr;
  const int size = TrayIconSize();
  if (original == trayPicture_ && trayIcon_.icon && trayIcon_.version == original->Version() &&
      trayIcon_.size == size) {
    return trayIcon_.icon;
  }
  // The shell copied the old icon when it took the last request, which has returned.
  if (trayIcon_.icon) DestroyIcon(trayIcon_.icon);
  trayIcon_ = CachedIcon{MakeIcon(*original, size), original->Version(), size};
  ++trayIconsMade_;
  trayPicture_ = original;
  return trayIcon_.icon;
}

NOTIFYICONDATAW Win32Backend::TrayRecord() {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof(nid);
  nid.hWnd = host_;
  nid.uID = tray_.uID;
  static_assert(NIF_MESSAGE == kTrayMessage && NIF_ICON == kTrayIcon && NIF_TIP == kTrayTip);
  nid.uFlags = tray_.uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
  nid.uCallbackMessage = kTrayCallback;
  nid.hIcon = TrayIconFor(tray_.hIcon);
  // The runtime's tip is NUL-ended and padded; only the text before the NUL is shown.
  const std::size_t len = strnlen(tray_.szTip.data(), tray_.szTip.size());
  const std::wstring tip = Widen(std::string_view(tray_.szTip.data(), len));
  const std::size_t n = std::min(tip.size(), std::size(nid.szTip) - 1);
  std::copy_n(tip.begin(), n, nid.szTip);
  nid.szTip[n] = L'\0';
  return nid;
}

bool Win32Backend::Shell(DWORD message, NOTIFYICONDATAW& nid) {
  if (shell_) return shell_(message, nid);
  return Shell_NotifyIconW(message, &nid) != FALSE;
}

bool Win32Backend::TrayAdd() {
  NOTIFYICONDATAW nid = TrayRecord();
  // An icon that is still there (a late TaskbarCreated, a double add) takes a modify instead.
  if (Shell(NIM_ADD, nid) || Shell(NIM_MODIFY, nid)) {
    trayAdded_ = true;
    trayPending_ = false;
    KillTimer(host_, kTrayRetryTimer);
    return true;
  }
  return false;
}

void Win32Backend::TrayRetryLater() {
  trayPending_ = true;
  SetTimer(host_, kTrayRetryTimer, trayRetryMs_, nullptr);
}

bool Win32Backend::NotifyIcon(TrayOp op, const TrayIconData& data) {
  switch (op) {
    case TrayOp::Add:
      if (trayTaken_) return false;  // one icon per program
      tray_ = data;
      // A kept add that the retry has shown since is taken now, with the latest record.
      if (TrayAdd()) return trayTaken_ = true;
      // No taskbar yet (started with the session): try again until it is there.
      TrayRetryLater();
      return false;
    case TrayOp::Modify: {
      if (!NamesTrayIcon(data)) return false;
      tray_ = data;
      if (!trayAdded_) return false;  // kept in tray_; the pending add shows it
      NOTIFYICONDATAW nid = TrayRecord();
      return Shell(NIM_MODIFY, nid);
    }
    case TrayOp::Delete: {
      if (!NamesTrayIcon(data)) return false;
      tray_ = data;
      KillTimer(host_, kTrayRetryTimer);
      trayPending_ = false;
      trayTaken_ = false;
      if (!trayAdded_) return false;
      trayAdded_ = false;
      NOTIFYICONDATAW nid = TrayRecord();
      return Shell(NIM_DELETE, nid);
    }
  }
  return false;
}
}  // namespace vel::win32
