// The notification-area icon on the Windows shell. One object owns the icon's hidden window,
// the latest record the runtime gave and the pictures made for it. The window is a hidden
// top-level one (not message-only): the shell broadcasts "TaskbarCreated" to top-level windows
// only, and the icon is added again then. An add the shell refuses (no taskbar yet, when the
// program starts with the session) is kept and tried again until it is taken.
#pragma once

#include <cstdint>
#include <functional>

#include "text/wide_text_win32.h"
#include "toolkit/backend.h"

#include <shellapi.h>

namespace vel::win32 {

class Win32Tray {
 public:
  // message: a mouse message number the shell reported for the record's control.
  Win32Tray(HINSTANCE instance, std::function<void(int control, int message)> message);
  ~Win32Tray();
  Win32Tray(const Win32Tray&) = delete;
  Win32Tray& operator=(const Win32Tray&) = delete;

  // Backend::NotifyIcon.
  bool NotifyIcon(TrayOp op, const TrayIconData& data);

  // How long a refused add waits before it is tried again.
  void SetRetryInterval(unsigned ms) { retryMs_ = ms; }
  // The DPI the icon is made for; 0 follows the system. Set when the DPI changes.
  void SetDpi(UINT dpi);
  // The shell's small-icon size at that DPI: 16, 20, 24, 32...
  int IconSize() const;
  // The icon for a picture at that size: only the one on show is kept (the shell keeps its own
  // copy of each icon it is given), so a picture shown before is made again.
  HICON IconFor(const Canvas* picture);
  int IconsMade() const { return iconsMade_; }
  // Stands in for Shell_NotifyIconW (tests: a shell that refuses, as before the taskbar exists).
  using ShellCall = std::function<bool(DWORD message, NOTIFYICONDATAW& data)>;
  void SetShellCall(ShellCall call) { shell_ = std::move(call); }

  // For tests: the hidden window the shell talks to, and what it holds.
  HWND Window() const { return hwnd_; }
  UINT CallbackMessage() const { return kCallback; }
  UINT TaskbarCreatedMessage() const { return taskbarCreated_; }
  bool Shown() const { return added_; }
  bool AddPending() const { return pending_; }

 private:
  static constexpr UINT kCallback = WM_APP + 1;
  static constexpr UINT_PTR kRetryTimer = 1;

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  bool Shell(DWORD message, NOTIFYICONDATAW& nid);
  bool Add();
  void RetryLater();
  NOTIFYICONDATAW ShellRecord();
  // The record names the icon the runtime added or asked to add (its control and id).
  bool Names(const TrayIconData& data) const {
    return (taken_ || pending_ || added_) && data.hWnd == record_.hWnd && data.uID == record_.uID;
  }

  std::function<void(int, int)> message_;
  HWND hwnd_ = nullptr;
  UINT taskbarCreated_ = 0;
  UINT systemDpi_ = 96;
  UINT dpi_ = 0;
  TrayIconData record_{};  // the latest record the runtime gave
  bool added_ = false;     // the shell has the icon
  bool pending_ = false;   // refused, tried again on the timer
  bool taken_ = false;     // the runtime's Add was taken and not yet deleted
  unsigned retryMs_ = 3000;
  ShellCall shell_;
  // The icon on show: its picture, that picture's version and the size it was made for.
  HICON icon_ = nullptr;
  const Canvas* iconPicture_ = nullptr;
  std::uint64_t iconVersion_ = 0;
  int iconSize_ = 0;
  int iconsMade_ = 0;
};

// A picture as an icon of size x size pixels, repeated by whole pixels and centred, so the shell
// never scales it (a 20-pixel gauge shrunk to 16 loses rows); nullptr when there is no picture.
HICON MakeIcon(const Canvas* picture, int size);

}  // namespace vel::win32
