// The Linux desktop back end: the runtime's windows, controls, timers, menus, message boxes and
// notification-area icon as Qt 6 Widgets. A QApplication must exist before it is made.
#pragma once

#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/qt/qt_tray.h"
#include "toolkit/qt/session_end.h"

class QDialog;
class QTimer;
class QWidget;

namespace vel::qt {

class NativeWindow;

class QtBackend : public Backend {
 public:
  QtBackend();
  ~QtBackend() override;
  QtBackend(const QtBackend&) = delete;
  QtBackend& operator=(const QtBackend&) = delete;

  void SetEvents(BackendEvents* events) override;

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
  void CloseMessageBoxes() override;
  std::string PopupMenu(int window, const MenuItem& menu) override;

  bool NotifyIcon(TrayOp op, const TrayIconData& data) override;
  void SetTrayMenu(int window, const MenuItem& menu) override;

  void End() override;
  // Runs at End(), just before the process ends (which runs no destructors).
  void SetBeforeEnd(std::function<void()> action) { beforeEnd_ = std::move(action); }

  // From now on the end of the session (a termination signal, the session manager's Die) is
  // reported as OnSessionEnd and the session manager's request to save as OnSessionSave. It
  // takes over the signals' handlers while the back end lives.
  void WatchSessionEnd();

  // The widget behind a window or control handle (nullptr when there is none): for tests and
  // screenshots.
  QWidget* Widget(int handle) const;
  // The notification-area icon while one is added (nullptr otherwise).
  QSystemTrayIcon* Tray() const { return tray_.Icon(); }
  QtTray& TrayArea() { return tray_; }
  // How many distinct pictures the tray icon was converted from: a picture is converted once.
  int TrayConversions() const { return tray_.Conversions(); }

 private:
  std::function<void()> beforeEnd_;
  struct ControlEntry {
    QPointer<QWidget> widget;
    int kind = 0;  // ControlKind
    int window = 0;
  };

  void ReportClick(int control);
  // Twips to whole pixels of the screen.
  int Px(double twips) const;
  int Py(double twips) const;
  // CreateWindow's two halves: the window from the layout, then its controls.
  NativeWindow* MakeWindow(int window, const FormLayout& layout);
  void MakeControls(NativeWindow* w, int window, const FormLayout& layout,
                    const std::vector<int>& controls);
  NativeWindow* FindWindow(int window) const;
  static void FitCaption(QWidget* widget);
  static void FitCaptions(NativeWindow* w);  // those not fitted yet
  static void CenterOnScreen(NativeWindow* w);
  static QPoint Origin();
  static QMargins Frame(const NativeWindow* w);
  static QSize OuterSize(const NativeWindow* w);
  static void PlaceFrame(NativeWindow* w, QPoint corner);
  static QPoint FrameCorner(const NativeWindow* w);
  static QRect DeviceScreen();
  // A place on the primary screen given in twips, as a desktop point in device pixels.
  QPoint DevicePoint(double leftTwips, double topTwips) const;
  static QMargins DeviceFrame(const NativeWindow* w);
  static QSize DeviceOuterSize(const NativeWindow* w);
  static void PlaceFrameDevice(NativeWindow* w, QPoint device);
  static void PlaceExactly(NativeWindow* w);
  static QPoint DeviceFrameCorner(const NativeWindow* w);
  static void BeforeShow(NativeWindow* w);
  static void AfterShow(NativeWindow* w);

  BackendEvents* events_ = nullptr;
  std::map<int, QPointer<NativeWindow>> windows_;
  std::map<int, ControlEntry> controls_;
  std::map<int, std::unique_ptr<QTimer>> timers_;
  std::vector<QPointer<QDialog>> openBoxes_;  // innermost last
  bool boxesClosed_ = false;

  QtTray tray_;
  std::unique_ptr<SessionEndWatcher> sessionEnd_;
};

}  // namespace vel::qt
