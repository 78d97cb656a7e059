// The one door between the form runtime and a real screen. A back end is passive: it creates,
// shows and updates native windows when told, and reports native events through
// BackendEvents. It never knows what a meter or a setting is.
//
// Handles are small positive integers chosen by the runtime; every window, control and timer
// has its own, unique for the whole run (a reloaded form gets new ones). A call that names a
// handle the back end does not know, or one whose window was destroyed, does nothing (and
// WindowRect gives zeros); it never fails.
//
// Every promise here is kept alike by the headless, Qt and Win32 back ends and checked against
// all three by one suite of contract tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/canvas.h"
#include "toolkit/layout.h"

namespace vel {

// The notification-area record, laid out the way the shell's own record is used.
struct TrayIconData {
  std::uint32_t cbSize = 0;
  int hWnd = 0;  // handle of the control that receives the callback
  std::uint32_t uID = 0;
  std::uint32_t uFlags = 0;  // kTrayMessage | kTrayIcon | kTrayTip: the fields that count
  std::uint32_t uCallbackMessage = 0;
  const Canvas* hIcon = nullptr;  // the picture; owned by the program for the whole run
  std::array<char, 64> szTip{};   // all NUL until the first tip is written
};

// The bits of TrayIconData::uFlags, as the shell numbers them.
constexpr std::uint32_t kTrayMessage = 1;
constexpr std::uint32_t kTrayIcon = 2;
constexpr std::uint32_t kTrayTip = 4;

enum class TrayOp { Add, Modify, Delete };

// Mouse messages that the notification area reports through the callback.
constexpr int kWmMouseMove = 512;
constexpr int kWmLButtonDown = 513;
constexpr int kWmLButtonUp = 514;
constexpr int kWmLButtonDblClk = 515;
constexpr int kWmRButtonDown = 516;
constexpr int kWmRButtonUp = 517;
constexpr int kWmRButtonDblClk = 518;

// Native events, reported by the back end. The runtime runs the program's handlers from here.
class BackendEvents {
 public:
  virtual ~BackendEvents() = default;
  virtual void OnTimer(int timer) = 0;
  // The user clicked a button, label, check box or option button (Enter and Esc arrive here as
  // clicks of the default and cancel buttons).
  virtual void OnClick(int control) = 0;
  virtual void OnCloseRequest(int window) = 0;  // close box, Alt+F4
  virtual void OnActivate(int window) = 0;      // the window became the active one
  // The notification-area callback: a mouse-move of the receiving control whose X, in twips,
  // is the mouse message number times the twips per pixel across.
  virtual void OnMouseMove(int control, double xTwips) = 0;
  // Whether a notification area is there for the icon whose callback goes to the control:
  // false when none has appeared a little while after the add (or the last one went away),
  // true when one appears. Shells that are always there never report it.
  virtual void OnTrayHost(int control, bool present) {
    (void)control;
    (void)present;
  }
  // The user's session ends (logoff, shutdown, a termination signal): what the program keeps
  // must be saved before this returns, as the process may be ended right after.
  virtual void OnSessionEnd() {}
  // The session manager asks for what the program keeps to be saved, and the program goes on:
  // a checkpoint of the session, or a logout that may still be cancelled. Answered when this
  // returns.
  virtual void OnSessionSave() {}
};

class Backend {
 public:
  virtual ~Backend() = default;

  virtual void SetEvents(BackendEvents* events) = 0;

  // Screen facts. Twips per pixel follow the display's real DPI (15 at 96 DPI).
  virtual double TwipsPerPixelX() const = 0;
  virtual double TwipsPerPixelY() const = 0;
  virtual double ScreenWidthTwips() const = 0;
  virtual double ScreenHeightTwips() const = 0;
  // The primary monitor's work area (the screen less taskbars and panels) in twips, in the
  // coordinates of MoveWindow. Windows placed at a fixed or computed position are kept inside.
  virtual void WorkArea(double& left, double& top, double& width, double& height) const {
    left = top = 0;
    width = ScreenWidthTwips();
    height = ScreenHeightTwips();
  }
  // Device pixels per picture pixel of 96 DPI on the screen (1.5 at 144 DPI or at a 150% scale
  // factor). Picture boxes the program draws into are held at this resolution, so their
  // pictures fill their boxes at any scale; a picture made at its own size (DeviceScale 1) is
  // shown by whole-pixel repetition instead.
  virtual double PictureScale() const { return 1; }

  // Windows. CreateWindow makes the window and all its controls, hidden; controls[i] is the
  // handle of layout.controls[i]. Timers in the layout are the runtime's and get no native
  // object. Positions and sizes are twips of the outer window (frame and title bar included).
  // The new window is placed from the layout: its client area at clientLeft/clientTop, or,
  // with centerOnScreen, the outer window centred on the screen. Labels start with their
  // layout caption, check boxes and option buttons with their layout value; afterwards they
  // change only through SetText/SetValue (a click is reported, never applied by the back end).
  // SetVisible(true) on a hidden window shows and activates it (OnActivate follows).
  // After DestroyWindow no event names the window or any of its controls.
  virtual void CreateWindow(int window, const FormLayout& layout,
                            const std::vector<int>& controls) = 0;
  virtual void DestroyWindow(int window) = 0;
  virtual void SetVisible(int window, bool visible) = 0;
  virtual void SetCaption(int window, const std::string& text) = 0;
  virtual void MoveWindow(int window, double leftTwips, double topTwips) = 0;
  virtual void WindowRect(int window, double& left, double& top, double& width,
                          double& height) const = 0;
  // Above all other windows, without moving, sizing or activating it; also shows it.
  virtual void SetTopmost(int window) = 0;

  // Controls.
  // Check box 0/1/2 (2 greyed), option button 0/1 (any non-zero selects). Only the named
  // control changes; the runtime clears the rest of an option group itself.
  virtual void SetValue(int control, int value) = 0;
  virtual void SetText(int control, const std::string& text) = 0;  // label caption
  virtual void Repaint(int control, const Canvas& picture) = 0;    // picture box content
  // What a screen reader reads for a window or a control: its name and a description of what
  // it shows now (a meter's reading). A back end without an accessibility layer ignores it.
  virtual void SetAccessibleText(int handle, const std::string& name,
                                 const std::string& description) {
    (void)handle;
    (void)name;
    (void)description;
  }

  // Timers: StartTimer (re)starts the wait with the interval; ticks arrive as OnTimer, one
  // interval apart, until StopTimer. An interval of 0 or less means no ticks: the timer stops.
  // Stopping a timer that does not run does nothing; a tick's handler may stop or restart it.
  virtual void StartTimer(int timer, int intervalMs) = 0;
  virtual void StopTimer(int timer) = 0;

  // Runs the pending native events (which may call back into the runtime) and returns. It may
  // be called from inside a handler that an event started (re-entry is expected).
  virtual void PumpEvents() = 0;
  // Modal; events keep flowing while it is open. An empty title never reaches here: the
  // runtime passes the application's title.
  virtual void MessageBox(const std::string& text, const std::string& title) = 0;
  // Closes every open message box as if it had been answered, and shows none from now on (a
  // later MessageBox returns at once): the session is ending and nobody is there to answer.
  virtual void CloseMessageBoxes() {}
  // Modal pop-up menu at the mouse position. Returns the chosen item's name, or empty when
  // dismissed. Separators and items with a submenu are never returned.
  virtual std::string PopupMenu(int window, const MenuItem& menu) = 0;

  // The notification area: one icon per program, named by the record's hWnd and uID as the
  // shell names it. Returns whether the request was taken:
  // - Add shows the icon and is refused while an earlier Add was taken and not yet deleted.
  //   A refused Add may be kept and shown when a notification area appears; the next Add then
  //   takes the latest record and is taken itself.
  // - Modify and Delete are taken only for the icon an earlier Add named (taken or kept);
  //   naming another, or none, is refused and changes nothing. Delete ends what Add began.
  virtual bool NotifyIcon(TrayOp op, const TrayIconData& data) = 0;
  // The menu the icon opens, given again whenever its items or check marks change, for hosts
  // that draw an icon's menu themselves. A choice made there comes back as a button-up
  // callback, and the PopupMenu that the callback opens returns that item at once, so the
  // same handler runs under the same rules. Shells that send every click do not need it.
  virtual void SetTrayMenu(int window, const MenuItem& menu) {
    (void)window;
    (void)menu;
  }

  // Ends the process at once.
  virtual void End() = 0;
};

}  // namespace vel
