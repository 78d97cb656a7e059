// The notification-area icon on Linux desktops. Qt decides once per process whether it talks
// to a status-notifier host or an XEmbed tray, when the first icon is made; so the icon is made
// only once a host is there, and made again whenever a host appears (a panel started after
// the program, or restarted). Status-notifier hosts draw the icon's menu themselves from the
// exported copy; XEmbed trays send the buttons, and the menu opens on the release.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "toolkit/backend.h"

class QDBusServiceWatcher;
class QMenu;
class QTimer;

namespace vel::qt {

namespace x11 {
class TrayWatch;
}

class QtTray : public QObject {
 public:
  // message: a mouse message number for the record's control; host: a host appeared (true)
  // or none is there a little while after the add (false).
  QtTray(std::function<void(int window, int message)> message,
         std::function<void(int window, bool present)> host);
  ~QtTray() override;

  bool NotifyIcon(TrayOp op, const TrayIconData& data);
  void SetMenu(const MenuItem& menu);
  // The item chosen in a host's own menu while its callback runs, once; empty otherwise.
  std::string TakeChoice();

  QSystemTrayIcon* Icon() const { return icon_; }
  // Replaces the look for a tray host (tests: offscreen there is none).
  void SetHostCheck(std::function<bool()> check) { hostCheck_ = std::move(check); }
  // Replaces the look for the largest picture the host takes (tests).
  void SetLargestCheck(std::function<int()> check) { largestCheck_ = std::move(check); }
  int Conversions() const { return conversions_; }
  // The icon's picture as handed to hosts: the picture repeated by whole pixels, centred, at
  // every even size from 16 to largest px. Qt hands hosts nothing above 64 px (the size of a
  // D-Bus message).
  static constexpr int kLargestIcon = 64;
  static QIcon HostIcon(const Canvas& picture, int largest = kLargestIcon);

  // What is known of the process behind the status-notifier watcher.
  struct WatcherFacts {
    bool xapp = false;       // xapp's watcher
    QList<QByteArray> args;  // the process's command line
    QByteArray gdkScale;     // its GDK_SCALE
  };
  // The largest picture to offer that host: a host that takes only the largest picture and
  // smooths it down to its slot gets none above the slot, in the host's device pixels;
  // any other gets every size.
  static int LargestForHost(const WatcherFacts& watcher, qreal devicePixelRatio);

  // A host may have come (appeared) or gone: looks again once it settled. The watchers call
  // it; so do tests, where no bus or X server would.
  void HostMaybeChanged(bool appeared);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool HostPresent();
  void Watch();
  void Look();
  void Create();
  void Apply(const TrayIconData& data, bool force);
  const QIcon& IconFor(const Canvas* picture);
  void Report(int message);
  void Choose(const QString& name);
  void FillMenu(QMenu& into, const MenuItem& item);

  std::function<void(int, int)> message_;
  std::function<void(int, bool)> host_;
  std::function<bool()> hostCheck_;
  std::function<int()> largestCheck_;
  int largest_ = kLargestIcon;  // the largest size offered to the host of the icon on show

  bool added_ = false;
  int window_ = 0;
  std::uint32_t id_ = 0;
  TrayIconData record_{};
  QPointer<QSystemTrayIcon> icon_;
  std::unique_ptr<QMenu> exported_;
  MenuItem menu_;
  bool hasMenu_ = false;
  std::string choice_;

  bool hostPresent_ = false;
  bool appeared_ = false;  // a host announced itself since the last look
  bool reportedMissing_ = false;
  std::unique_ptr<QTimer> grace_;   // no host this long after the add: say so
  std::unique_ptr<QTimer> settle_;  // a host announces itself in steps; look once it settled
  int settleTries_ = 0;
  std::unique_ptr<QDBusServiceWatcher> sniWatch_;
  std::unique_ptr<x11::TrayWatch> xembedWatch_;

  // Only the picture on show: a host asks again only for the icon it has now, and every
  // picture the program ever showed would otherwise stay converted for the whole run.
  const Canvas* iconPicture_ = nullptr;
  std::uint64_t iconVersion_ = 0;
  QIcon iconShown_;
  // A fresh icon paints its picture again on each tick until its tray window is on screen: a
  // first paint made before the host embedded it can be lost, and a steady reading would
  // never give the picture again.
  bool repaintOnTick_ = false;
  const Canvas* shownPicture_ = nullptr;
  std::uint64_t shownVersion_ = 0;
  QString shownTip_;
  int conversions_ = 0;
};

}  // namespace vel::qt
