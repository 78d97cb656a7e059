// The Linux desktop back end: the runtime's windows, controls, timers, menus, message boxes and
// notification-area icon as Qt 6 Widgets. A QApplication must exist before it is made.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <map>
#include <memory>
#include <unordered_map>

#include "toolkit/backend.h"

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

  void StartTimer(int timer, int intervalMs) override;
  void StopTimer(int timer) override;

  void PumpEvents() override;
  void MessageBox(const std::string& text, const std::string& title) override;
  std::string PopupMenu(int window, const MenuItem& menu) override;

  bool NotifyIcon(TrayOp op, const TrayIconData& data) override;

  void End() override;

  // The widget behind a window or control handle (nullptr when there is none): for tests and
  // screenshots.
  QWidget* Widget(int handle) const;
  // The notification-area icon while one is added (nullptr otherwise).
  QSystemTrayIcon* Tray() const { return tray_; }
  // How many distinct pictures the tray icon was converted from: a picture is converted once.
  int TrayConversions() const { return trayConversions_; }

 private:
  struct ControlEntry {
    QPointer<QWidget> widget;
    int kind = 0;  // ControlKind
    int window = 0;
  };

  void ReportClick(int control);
  void ReportTray(int message);
  const QIcon& TrayIconFor(const Canvas* picture);
  void ApplyTray(const TrayIconData& data, bool first);
  NativeWindow* FindWindow(int window) const;
  static void CenterOnScreen(NativeWindow* w);

  BackendEvents* events_ = nullptr;
  std::map<int, QPointer<NativeWindow>> windows_;
  std::map<int, ControlEntry> controls_;
  std::map<int, std::unique_ptr<QTimer>> timers_;

  // The notification area: one icon, its record's identity, and the pictures converted so far
  // (by the program's own canvas, which lives for the whole run).
  QPointer<QSystemTrayIcon> tray_;
  int trayWindow_ = 0;
  std::uint32_t trayId_ = 0;
  struct CachedIcon {
    std::uint64_t version = 0;
    QIcon icon;
  };
  std::unordered_map<const Canvas*, CachedIcon> trayIcons_;
  const Canvas* trayPicture_ = nullptr;
  std::uint64_t trayPictureVersion_ = 0;
  QString trayTip_;
  bool trayWarned_ = false;
  int trayConversions_ = 0;
};

}  // namespace vel::qt
