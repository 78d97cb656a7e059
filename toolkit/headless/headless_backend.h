// A back end without a screen, for tests and benchmarks: a virtual clock drives the timers,
// user actions are queued and delivered when the program pumps (or the test says so), and
// everything the runtime asked of the screen is recorded for inspection.
//
// Time: Advance(ms) lets the clock run: queued events are delivered, then due timers fire in
// time order (each rescheduled at its fire time + interval before its tick runs), until the
// target time. A PumpEvents from inside a handler delivers the queued events and the timers
// already due at the current time, and never moves the clock.
//
// Records are public fields, meant to be read (and the options set) by tests directly.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/backend.h"

namespace vel {

class HeadlessBackend : public Backend {
 public:
  struct WindowRecord {
    int handle = 0;
    std::string name;  // the layout's name: "FrmGraph"
    std::string caption;
    BorderStyle border = BorderStyle::FixedSingle;
    bool alive = true;  // false once destroyed; the record stays
    bool visible = false;
    bool topmost = false;
    int topmostCalls = 0;
    int showCount = 0;  // hidden -> visible transitions (SetVisible or SetTopmost)
    double left = 0, top = 0, width = 0, height = 0;  // outer rect, twips
    std::vector<int> controls;                        // handles, in layout order
    std::string accessibleName, accessibleDescription;
    int accessibleSets = 0;
  };

  struct ControlRecord {
    int handle = 0;
    int window = 0;
    std::string name;
    ControlKind kind = ControlKind::Label;
    bool alive = true;
    std::string text;               // label caption as last set (the layout's caption at creation)
    int value = 0;                  // check box / option button value as last set
    std::optional<Canvas> picture;  // copy of the last repainted picture
    int repaints = 0;
    int textSets = 0;
    std::string accessibleName, accessibleDescription;
    int accessibleSets = 0;
  };

  struct TimerRecord {
    bool running = false;
    int interval = 0;
    std::int64_t due = 0;  // virtual ms of the next tick
    int starts = 0;        // StartTimer calls, restarts included
    std::uint64_t order = 0;
  };

  HeadlessBackend() = default;

  // ---- options ----
  // Screen in pixels and twips per pixel (default 1024 x 768 at 15).
  void SetScreen(int widthPx, int heightPx, double twipsPerPixelX = 15, double twipsPerPixelY = 15);
  // Frame sizes in pixels: outer size = client + 2 * border across, + 2 * border + title down.
  static constexpr int kToolBorder = 3, kToolTitle = 17;
  static constexpr int kFixedBorder = 3, kFixedTitle = 22;
  // The work area in pixels; a width of 0 (the default) means the whole screen.
  int workLeft = 0, workTop = 0, workWidth = 0, workHeight = 0;
  double pictureScale = 1;     // device pixels per 96-DPI picture pixel
  bool activateOnShow = true;  // showing a hidden window queues its activation
  bool failTrayAdd = false;    // NotifyIcon(Add) is refused while set
  // Runs while a message box is "open" (text, title); may post events, pump or advance time.
  // Without it the box closes at once and nothing runs meanwhile.
  std::function<void(const std::string&, const std::string&)> onMessageBox;
  // Answers for the next pop-up menus, one each, in order: given the menu, return the name of
  // the item to choose ("" dismisses). May run events meanwhile. An empty queue dismisses.
  std::deque<std::function<std::string(const MenuItem&)>> menuAnswers;

  // ---- the clock ----
  std::int64_t Now() const { return now_; }
  void Advance(std::int64_t ms);

  // ---- user actions, queued until the next PumpEvents / Deliver ----
  void Click(int control);
  void Click(const std::string& window, const std::string& control);  // newest live window
  void Close(int window);
  void Close(const std::string& window);
  void Activate(int window);
  // A notification-area mouse message to the control of the last added tray record.
  void TrayMessage(double mouseMessage);  // a fraction tests the rounding of the position
  // The notification area appeared (true) or is missing (false), for the last added icon.
  void TrayHost(bool present);
  // The user's session ends.
  void SessionEnd();
  void Post(std::function<void()> event);
  void Deliver();  // runs all queued events now (including those they queue)
  void RunPending() { Deliver(); }
  std::size_t Pending() const { return queue_.size(); }

  // ---- what was shown ----
  std::map<int, WindowRecord> windows;    // by handle, destroyed ones included
  std::map<int, ControlRecord> controls;  // by handle, destroyed ones included
  std::map<int, TimerRecord> timers;      // by timer handle
  std::map<std::string, int> created;     // CreateWindow count by layout name
  std::map<std::string, int> destroyed;   // DestroyWindow count by layout name
  std::vector<std::pair<std::string, std::string>> messageBoxes;  // (text, title)
  int openMessageBoxes = 0;
  // CloseMessageBoxes was called: the boxes open then count as answered, later ones show not.
  int messageBoxesClosed = 0;
  int popups = 0;
  int openPopups = 0;
  std::optional<MenuItem> lastMenu;  // copy of the last menu popped up
  std::optional<MenuItem> trayMenu;  // copy of the last menu handed to the notification area
  bool trayPresent = false;
  TrayIconData trayRecord{};       // the record of the last accepted Add or Modify
  std::optional<Canvas> trayIcon;  // copy of that record's picture
  int trayAdds = 0, trayAddsRefused = 0, trayModifies = 0, trayDeletes = 0;
  int pumps = 0;
  bool ended = false;
  // Every call from the runtime, in order, e.g. "CreateWindow FrmMain", "Show FrmGraph",
  // "Hide FrmMain", "SetCaption FrmMain text", "Move FrmGraph 1500 300", "SetTopmost FrmGraph",
  // "SetValue FrmMain.Option6 1", "SetText FrmNumber.lblCpuUsage 5%", "Repaint FrmGraph.picGraph",
  // "StartTimer FrmGraph.Timer1 1000", "StopTimer FrmGraph.Timer1", "PumpEvents",
  // "MessageBox text", "PopupMenu FrmMain mnuPopup", "NotifyIcon Add", "DestroyWindow FrmGraph",
  // "End".
  std::vector<std::string> log;

  // ---- look-ups ----
  // The newest window made from the named layout (alive or not), or null.
  const WindowRecord* Window(const std::string& name) const;
  const WindowRecord* Window(int handle) const;
  // The named control of the newest window of that layout, or null.
  const ControlRecord* Control(const std::string& window, const std::string& control) const;
  const ControlRecord* Control(int handle) const;
  int Handle(const std::string& window, const std::string& control) const;  // 0 if none
  bool Visible(const std::string& window) const;                            // alive and visible
  bool Alive(const std::string& window) const;
  std::string Text(const std::string& window, const std::string& control) const;
  bool TimerRunning(int timer) const;
  bool TimerRunning(const std::string& window, const std::string& timer) const;
  int TimerInterval(const std::string& window, const std::string& timer) const;  // 0 if stopped
  std::string TrayTip() const;  // the record's tip up to its first NUL
  // Log entries that start with the prefix, in order.
  std::vector<std::string> LogOf(const std::string& prefix) const;

  // ---- Backend ----
  void SetEvents(BackendEvents* events) override { events_ = events; }
  double TwipsPerPixelX() const override { return tppX_; }
  double TwipsPerPixelY() const override { return tppY_; }
  double ScreenWidthTwips() const override { return screenW_ * tppX_; }
  double ScreenHeightTwips() const override { return screenH_ * tppY_; }
  double PictureScale() const override { return pictureScale; }
  void WorkArea(double& left, double& top, double& width, double& height) const override;
  void CreateWindow(int window, const FormLayout& layout,
                    const std::vector<int>& controlHandles) override;
  void DestroyWindow(int window) override;
  void SetVisible(int window, bool visible) override;
  void SetCaption(int window, const std::string& text) override;
  void MoveWindow(int window, double leftTwips, double topTwips) override;
  void WindowRect(int window, double& left, double& top, double& width,
                  double& height) const override;
  void SetTopmost(int window) override;
  void SetValue(int control, int value) override;
  void SetText(int control, const std::string& text) override;
  void SetAccessibleText(int handle, const std::string& name,
                         const std::string& description) override;
  void Repaint(int control, const Canvas& picture) override;
  void StartTimer(int timer, int intervalMs) override;
  void StopTimer(int timer) override;
  void PumpEvents() override;
  void MessageBox(const std::string& text, const std::string& title) override;
  void CloseMessageBoxes() override;
  std::string PopupMenu(int window, const MenuItem& menu) override;
  bool NotifyIcon(TrayOp op, const TrayIconData& data) override;
  void SetTrayMenu(int window, const MenuItem& menu) override;
  void End() override;

 private:
  std::string Where(int handle) const;  // "FrmGraph" or "FrmGraph.Timer1" for the log
  WindowRecord* Live(int window);
  bool Gone(int handle) const;  // a window or control that was destroyed
  // Fires the earliest running timer due at or before `until`; false when there is none.
  bool FireNext(std::int64_t until);
  void Queue(std::function<void()> event);
  // The record names the icon that is there (by its control and id, as the shell does).
  bool NamesTrayIcon(const TrayIconData& data) const {
    return trayPresent && data.hWnd == trayRecord.hWnd && data.uID == trayRecord.uID;
  }

  BackendEvents* events_ = nullptr;
  int screenW_ = 1024, screenH_ = 768;
  double tppX_ = 15, tppY_ = 15;
  std::int64_t now_ = 0;
  std::uint64_t order_ = 0;
  std::deque<std::function<void()>> queue_;
  int lastTrayControl_ = 0;
};

}  // namespace vel
