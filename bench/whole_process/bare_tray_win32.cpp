// The floor for any Win32 tray meter: a notification icon whose picture and tooltip show the
// load, read with GetSystemTimes at a fixed interval (default 500 ms, the program's fastest).
// No windows shown, no settings, nothing else.
//   x86_64-w64-mingw32-g++-posix -O2 -municode -mwindows -static bare_tray_win32.cpp
//     -o bare_tray_win32.exe            then: bare_tray_win32.exe [interval ms]
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <cstdint>
#include <cwchar>
#include <cwctype>

namespace {

constexpr UINT kCallback = WM_APP + 1;
NOTIFYICONDATAW tray{};
ULONGLONG lastIdle = 0, lastAll = 0;

ULONGLONG Ticks(const FILETIME& t) {
  return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

int Percent() {
  FILETIME idle, kernel, user;
  if (!GetSystemTimes(&idle, &kernel, &user)) return 0;
  const ULONGLONG i = Ticks(idle), all = Ticks(kernel) + Ticks(user);  // kernel includes idle
  int percent = 0;
  if (all > lastAll) percent = static_cast<int>(100 - 100 * (i - lastIdle) / (all - lastAll));
  lastIdle = i;
  lastAll = all;
  return percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

// A 16x16 gauge: the lower rows green up to the load, the rest black.
HICON Gauge(int percent) {
  BITMAPV5HEADER bi{};
  bi.bV5Size = sizeof(bi);
  bi.bV5Width = 16;
  bi.bV5Height = -16;
  bi.bV5Planes = 1;
  bi.bV5BitCount = 32;
  bi.bV5Compression = BI_BITFIELDS;
  bi.bV5RedMask = 0x00FF0000;
  bi.bV5GreenMask = 0x0000FF00;
  bi.bV5BlueMask = 0x000000FF;
  bi.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  if (!color) return nullptr;
  auto* px = static_cast<std::uint32_t*>(bits);
  const int lit = percent * 16 / 100;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) px[y * 16 + x] = 16 - y <= lit ? 0xFF00FF00u : 0xFF000000u;
  }
  const WORD mask[16] = {};
  HBITMAP monochrome = CreateBitmap(16, 16, 1, 1, mask);
  ICONINFO info{TRUE, 0, 0, monochrome, color};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(monochrome);
  DeleteObject(color);
  return icon;
}

void Tick() {
  const int percent = Percent();
  HICON old = tray.hIcon;
  tray.hIcon = Gauge(percent);
  swprintf(tray.szTip, sizeof(tray.szTip) / sizeof(tray.szTip[0]), L"CPU Usage: %d%%", percent);
  if (!Shell_NotifyIconW(NIM_MODIFY, &tray)) Shell_NotifyIconW(NIM_ADD, &tray);
  if (old) DestroyIcon(old);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER) {
    Tick();
    return 0;
  }
  if (msg == WM_DESTROY) {
    Shell_NotifyIconW(NIM_DELETE, &tray);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR args, int) {
  const UINT interval = std::iswdigit(args[0]) ? static_cast<UINT>(_wtoi(args)) : 500;
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"BareTray";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"BareTray", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                              nullptr, instance, nullptr);
  tray.cbSize = sizeof(tray);
  tray.hWnd = hwnd;
  tray.uID = 1;
  tray.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
  tray.uCallbackMessage = kCallback;
  Percent();
  Tick();
  SetTimer(hwnd, 1, interval, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
