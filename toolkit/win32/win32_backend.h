// The form runtime's back end on plain Win32 (the W variants throughout).
//
// Windows and controls are made from the layouts at the display's real DPI. Check boxes and
// option buttons do not change themselves: a click is reported and the runtime sets the state,
// so the program's click semantics hold. Labels, lines and pictures are painted by their parent
// (window or picture box), which keeps labels transparent over the meter pictures. Timers live
// on one hidden top-level window, which also owns the pop-up menus and the windows kept out of
// the taskbar and, like every top-level window of ours, hears the end of the session. The
// notification icon is Win32Tray's, on a hidden window of its own.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "text/wide_text_win32.h"
#include "toolkit/backend.h"
#include "toolkit/win32/accessible_names.h"
#include "toolkit/win32/win32_gdi.h"
#include "toolkit/win32/win32_tray.h"

namespace vel::win32 {

struct NativeControl;
struct NativeWindow;

class Win32Backend : public Backend {
 public:
  explicit Win32Backend(HINSTANCE instance = GetModuleHandleW(nullptr));
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  // The message loop of the program; returns the exit code of WM_QUIT.
  int Run();
  // Keyboard navigation of our windows (Tab, arrows, Enter and Esc for the default and cancel
  // buttons). True when the message was handled and must not be dispatched.
  bool PreTranslate(MSG& msg);

  // What End() does; the process ends at once unless a test replaces it.
  void SetEndAction(std::function<void()> action) { endAction_ = std::move(action); }
  // The notification icon (its retry interval, DPI and shell can be set there).
  Win32Tray& Tray() { return tray_; }

  // Native handles, for tests and the program's own use.
  HWND HostWindow() const { return host_; }
  HWND WindowHandle(int window) const;
  HWND ControlHandle(int control) const;       // nullptr for painted controls (labels, lines)
  std::string ControlText(int control) const;  // a label's caption as last set
  std::size_t CachedIconCount() const { return icons_.size(); }
  // The HICON made for a window's picture (made on first use, then the same handle every time).
  HICON IconFor(const Canvas* picture);

  // Backend
  void SetEvents(BackendEvents* events) override { events_ = events; }
  double TwipsPerPixelX() const override;
  double TwipsPerPixelY() const override;
  double ScreenWidthTwips() const override;
  double ScreenHeightTwips() const override;
  double PictureScale() const override;
  void WorkArea(double& left, double& top, double& width, double& height) const override;
  void CreateWindow(int window, const FormLayout& layout,
                    const std::vector<int>& controls) override;
  void DestroyWindow(int window) override;
  void SetVisible(int window, bool visible) override;
  void SetCaption(int window, const std::string& text) override;
  void MoveWindow(int window, double leftTwips, double topTwips) override;
  void WindowRect(int window, double& left, double& top, double& width,
                  double& height) const override;
  void SetTopmost(int window) override;
  void SetValue(int control, int value) override;
  void SetText(int control, const std::string& text) override;
  void Repaint(int control, const Canvas& picture) override;
  void SetAccessibleText(int handle, const std::string& name,
                         const std::string& description) override;
  void StartTimer(int timer, int intervalMs) override;
  void StopTimer(int timer) override;
  void PumpEvents() override;
  void MessageBox(const std::string& text, const std::string& title) override;
  std::string PopupMenu(int window, const MenuItem& menu) override;
  bool NotifyIcon(TrayOp op, const TrayIconData& data) override;
  void End() override;

 private:
  static constexpr UINT kInputTime = WM_APP + 2;  // posted to itself by TakeForeground
  static constexpr int kFirstChildId = 100;

  struct CachedIcon {
    HICON icon = nullptr;
    std::uint64_t version = 0;
    int size = 0;  // the small-icon size it was made for
  };

  static LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK PictureProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                    DWORD_PTR data);
  LRESULT OnHostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnFormMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnPictureMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  // WM_QUERYENDSESSION and WM_ENDSESSION of any top-level window; true when msg was one.
  bool OnSessionMessage(UINT msg, WPARAM wp, LRESULT& result);

  // Brings a window of ours to the foreground with the keyboard (nullptr: only makes the time
  // of the request now, for a call that does it itself).
  void TakeForeground(HWND hwnd);

  NativeWindow* FindWin(int window) const;
  NativeWindow* WindowOf(HWND hwnd) const;
  NativeControl* FindControl(int control) const;

  void CreateChildren(NativeWindow& w);
  void ApplyGeometry(NativeWindow& w);
  RECT ControlRect(const NativeWindow& w, const NativeControl& c) const;
  // Measures the caption with the control's font and grows the control where it would not fit.
  void FitCaption(NativeWindow& w, NativeControl& c);
  POINT ContainerOrigin(const NativeWindow& w, const std::string& container, HWND& parent) const;
  bool EffectivelyVisible(const NativeWindow& w, const NativeControl& c) const;
  HFONT FontFor(const NativeWindow& w, const FontSpec& spec, bool forceBold = false);
  COLORREF BackgroundOf(const NativeWindow& w) const;
  void PaintPainted(const NativeWindow& w, HDC dc, HWND parent);
  void PaintWindow(NativeWindow& w, HDC dc);
  void PaintPicture(NativeWindow& w, NativeControl& c, HDC dc);
  int LabelAt(const NativeWindow& w, HWND parent, POINT p) const;
  // Copies a picture in, blended over the box's background; the rectangle of pixels that changed
  // (all of them for a new size; empty when none did).
  RECT SetPictureBits(NativeWindow& w, NativeControl& c, const Canvas& picture);
  void UpdateImage(NativeWindow& w, NativeControl& c, const Canvas& picture);

  HINSTANCE instance_;
  HWND host_ = nullptr;
  UINT systemDpi_ = 96;
  BackendEvents* events_ = nullptr;
  std::function<void()> endAction_;
  AccessibleNames accessibleNames_;
  std::map<int, std::unique_ptr<NativeWindow>> windows_;
  std::map<int, NativeControl*> controls_;     // owned by their window
  std::map<const Canvas*, CachedIcon> icons_;  // the windows' icons
  std::map<std::wstring, ScopedGdiObj<HFONT>> fonts_;
  // Last: made once the fields its callback reads are, and gone before them.
  Win32Tray tray_;
  // Set while a menu or message box runs its own message loop: the keys and clicks are its.
  int modalLoops_ = 0;
};

}  // namespace vel::win32
