#include "toolkit/qt/qt_tray.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWindow>
#include <QtMath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "toolkit/picture_scaling.h"
#include "toolkit/qt/qt_widgets.h"
#include "toolkit/qt/x11_desktop.h"

namespace vel::qt {

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
constexpr int kGraceMs = 3000;  // a panel started with the session has shown up by then
constexpr int kSettleMs = 300;  // a host registers its parts one after another
// No host slot is below 16 px.
constexpr int kHostIconSmallest = 16;
// Hosts that take only the largest picture offered and smooth it down to their slot:
// xapp's watcher (Cinnamon's) hands its panel only the largest, which the panel smooths to its
// slot, 24 px for full-colour icons unless the user changed it; xfce4-panel's notification
// area smooths it to 22 px unless the user changed that, times GTK's scale, and draws a
// picture no larger than that unscaled.
const QString kXappWatcher = QStringLiteral("org.x.StatusNotifierWatcher");
constexpr int kXappSlot = 24;
constexpr int kXfceSlot = 22;

// Whether a status-notifier host is registered: what Qt itself asks when an icon is made.
bool SniHostRegistered() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage get = QDBusMessage::createMethodCall(
      kWatcher, QStringLiteral("/StatusNotifierWatcher"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
  get.setAutoStartService(false);
  const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

// The NUL-separated fields of a file under /proc/PID/.
QList<QByteArray> ProcFields(uint pid, const char* file) {
  QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.read(1 << 16).split('\0');
}

// What tells the host of the status-notifier watcher: whether the watcher is xapp's (the same
// connection owns both names), the command line of the watcher's process and its GDK_SCALE.
QtTray::WatcherFacts LookAtWatcher() {
  QtTray::WatcherFacts facts;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return facts;
  const QString owner = bus.interface()->serviceOwner(kWatcher).value();
  if (owner.isEmpty()) return facts;
  facts.xapp = owner == bus.interface()->serviceOwner(kXappWatcher).value();
  if (facts.xapp) return facts;
  const QDBusReply<uint> pid = bus.interface()->servicePid(kWatcher);
  if (!pid.isValid()) return facts;
  facts.args = ProcFields(pid.value(), "cmdline");
  for (const QByteArray& entry : ProcFields(pid.value(), "environ")) {
    if (entry.startsWith("GDK_SCALE=")) facts.gdkScale = entry.mid(10);
  }
  return facts;
}

// Whether Qt's window for an XEmbed tray icon exists and is not yet on screen.
bool TrayWindowWaiting() {
  for (QWindow* window : QGuiApplication::allWindows()) {
    if (window->objectName() == QLatin1String("QSystemTrayIconSysWindow") && !window->isExposed())
      return true;
  }
  return false;
}

bool SameShape(const MenuItem& a, const MenuItem& b) {
  if (a.name != b.name || a.caption != b.caption || a.checkable != b.checkable ||
      a.items.size() != b.items.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    if (!SameShape(a.items[i], b.items[i])) return false;
  }
  return true;
}

// Items of a check group are always checkable with an explicit state: a host that applies
// property updates then hears of a cleared mark too. Other items are checkable only while
// checked, so they show no empty box.
void SetCheck(QAction* action, const MenuItem& item) {
  action->setCheckable(item.checkable || item.checked);
  action->setChecked(item.checked);
}

const QString kRevisionMark = QStringLiteral("velmora-revision");

// Adds or removes a hidden item: either way the menu's layout gets a new revision and
// LayoutUpdated goes out, so hosts that keep their first copy of the menu read it again.
void NewRevision(QMenu& menu) {
  for (QAction* action : menu.actions()) {
    if (action->objectName() == kRevisionMark) {
      menu.removeAction(action);
      delete action;
      return;
    }
  }
  auto* mark = new QAction(&menu);
  mark->setObjectName(kRevisionMark);
  mark->setVisible(false);
  mark->setEnabled(false);
  menu.addAction(mark);
}

// Brings the check marks from was to now, returning whether any changed. Compared with the
// menu as last given, not with the actions: a host's click has Qt toggle the action already.
bool CopyChecks(QMenu& menu, const MenuItem& now, const MenuItem& was) {
  bool changedHere = false;
  bool changedBelow = false;
  const QList<QAction*> actions = menu.actions();
  for (qsizetype i = 0; i < actions.size() && i < static_cast<qsizetype>(now.items.size()); ++i) {
    const MenuItem& child = now.items[static_cast<std::size_t>(i)];
    const MenuItem& before = was.items[static_cast<std::size_t>(i)];
    if (QMenu* sub = actions[i]->menu()) {
      changedBelow = CopyChecks(*sub, child, before) || changedBelow;
    } else if (!child.Separator()) {
      if (before.checked != child.checked) changedHere = true;
      SetCheck(actions[i], child);
    }
  }
  if (changedHere) NewRevision(menu);
  return changedHere || changedBelow;
}

// The icon's picture at each size it offers, each made only when a host first asks for it (an
// XEmbed tray paints one size; a status-notifier host takes them all). Qt's own engine would
// take every size made in advance and keep each pixmap it hands out in the process-wide pixmap
// cache, where the pictures of a whole run would outlive their icons. Requests for any other
// size go to Qt's engine over the same pixmaps: the same pixels either way.
class HostIconEngine : public QIconEngine {
 public:
  HostIconEngine(const Canvas& picture, std::vector<int> sizes)
      : picture_(picture), sizes_(std::move(sizes)), made_(sizes_.size()) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const int at = Offered(size, mode, state);
    if (at < 0) return Standard().pixmap(size, mode, state);
    QPixmap& made = made_[static_cast<std::size_t>(at)];
    if (made.isNull()) made = Make(sizes_[static_cast<std::size_t>(at)]);
    return made;
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    // As Qt's engine paints: the pixmap for the rectangle at the device's pixel ratio.
    const QPaintDevice* device = painter->device();
    const qreal dpr = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
    painter->drawPixmap(rect, pixmap(rect.size() * dpr, mode, state));
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Offered(size, mode, state) >= 0 ? size : Standard().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    if (mode != QIcon::Normal || state != QIcon::Off) return Standard().availableSizes(mode, state);
    for (int s : sizes_) sizes.push_back(QSize(s, s));
    return sizes;
  }
  bool isNull() override { return sizes_.empty(); }
  QString key() const override { return QStringLiteral("HostIconEngine"); }
  QIconEngine* clone() const override { return new HostIconEngine(picture_, sizes_); }

 private:
  int Offered(const QSize& size, QIcon::Mode mode, QIcon::State state) const {
    if (mode != QIcon::Normal || state != QIcon::Off || size.width() != size.height()) return -1;
    for (std::size_t i = 0; i < sizes_.size(); ++i) {
      if (sizes_[i] == size.width()) return static_cast<int>(i);
    }
    return -1;
  }
  QPixmap Make(int slot) const { return QPixmap::fromImage(ToImage(IconForSlot(picture_, slot))); }
  // Qt's engine holding every size, for the rare request of a size not offered.
  QIcon& Standard() {
    if (standard_.isNull()) {
      for (std::size_t i = 0; i < sizes_.size(); ++i) {
        standard_.addPixmap(made_[i].isNull() ? Make(sizes_[i]) : made_[i]);
      }
    }
    return standard_;
  }

  Canvas picture_;
  std::vector<int> sizes_;
  std::vector<QPixmap> made_;
  QIcon standard_;
};

}  // namespace

QtTray::QtTray(std::function<void(int, int)> message, std::function<void(int, bool)> host)
    : message_(std::move(message)), host_(std::move(host)) {
  grace_ = std::make_unique<QTimer>();
  grace_->setSingleShot(true);
  QObject::connect(grace_.get(), &QTimer::timeout, [this] {
    if (!added_ || HostPresent()) return;
    if (!reportedMissing_) {
      std::fprintf(stderr,
                   "velmora: no notification area found; the icon will appear when one starts. "
                   "Until then the settings window stays reachable, and closing it ends the "
                   "program. On GNOME, the AppIndicator extension gives a notification area.\n");
      std::fflush(stderr);
    }
    reportedMissing_ = true;
    host_(window_, false);
  });
  settle_ = std::make_unique<QTimer>();
  settle_->setSingleShot(true);
  settle_->setInterval(kSettleMs);
  QObject::connect(settle_.get(), &QTimer::timeout, [this] { Look(); });
  // XEmbed trays send the buttons to the icon's own window: the menu opens on the release.
  qApp->installEventFilter(this);
}

QtTray::~QtTray() {
  if (qApp) qApp->removeEventFilter(this);
  if (icon_) delete icon_.data();
}

bool QtTray::HostPresent() {
  if (hostCheck_) return hostCheck_();
  return x11::TrayOwner() != 0 || SniHostRegistered();
}

void QtTray::Watch() {
  if (!sniWatch_) {
    sniWatch_ = std::make_unique<QDBusServiceWatcher>(
        kWatcher, QDBusConnection::sessionBus(),
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(sniWatch_.get(), &QDBusServiceWatcher::serviceRegistered,
                     [this] { HostMaybeChanged(true); });
    QObject::connect(sniWatch_.get(), &QDBusServiceWatcher::serviceUnregistered,
                     [this] { HostMaybeChanged(false); });
    // A watcher may come before its host: the host's registration is the moment to look.
    QDBusConnection::sessionBus().connect(kWatcher, QStringLiteral("/StatusNotifierWatcher"),
                                          kWatcher, QStringLiteral("StatusNotifierHostRegistered"),
                                          settle_.get(), SLOT(start()));
  }
  if (!xembedWatch_ && x11::Running()) {
    xembedWatch_ =
        std::make_unique<x11::TrayWatch>([this](bool appeared) { HostMaybeChanged(appeared); });
    xembedWatch_->Follow(x11::TrayOwner());
  }
}

void QtTray::HostMaybeChanged(bool appeared) {
  appeared_ = appeared_ || appeared;
  settleTries_ = 0;
  settle_->start();
}

void QtTray::Look() {
  if (xembedWatch_) xembedWatch_->Follow(x11::TrayOwner());
  if (!added_) return;
  const bool present = HostPresent();
  if (present) {
    // A host that appeared (or came back) gets a fresh icon: Qt's answer to "which kind of
    // host" is made per icon.
    if (appeared_ || !icon_) Create();
    appeared_ = false;
    grace_->stop();
    const bool wasMissing = reportedMissing_;
    hostPresent_ = true;
    reportedMissing_ = false;
    if (wasMissing) host_(window_, true);
    return;
  }
  if (hostPresent_) {
    hostPresent_ = false;
    grace_->start(kGraceMs);
  }
  // A watcher that has no host yet: its host registers a moment later.
  if (appeared_ && ++settleTries_ < 10) settle_->start();
}

void QtTray::Create() {
  if (icon_) {
    QSystemTrayIcon* old = icon_;
    old->hide();
    old->deleteLater();  // this may run inside the old icon's own signal
  }
  // A host that draws only the largest picture gets none above its slot.
  const int largest =
      largestCheck_ ? largestCheck_() : LargestForHost(LookAtWatcher(), qApp->devicePixelRatio());
  if (largest != largest_) {
    largest_ = largest;
    iconShown_ = QIcon();
  }
  icon_ = new QSystemTrayIcon();
  QObject::connect(icon_.data(), &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     switch (reason) {
                       case QSystemTrayIcon::Trigger:
                         Report(kWmLButtonUp);
                         break;
                       case QSystemTrayIcon::Context:
                         Report(kWmRButtonUp);
                         break;
                       case QSystemTrayIcon::DoubleClick:
                         Report(kWmLButtonDblClk);
                         break;
                       default:
                         break;
                     }
                   });
  if (exported_) icon_->setContextMenu(exported_.get());
  shownPicture_ = nullptr;
  Apply(record_, true);
  repaintOnTick_ = true;
}

void QtTray::Report(int message) {
  if (added_) message_(window_, message);
}

void QtTray::Choose(const QString& name) {
  choice_ = name.toStdString();
  Report(kWmRButtonUp);
  choice_.clear();  // not taken: the menu was busy, so nothing runs
}

std::string QtTray::TakeChoice() {
  std::string chosen;
  chosen.swap(choice_);
  return chosen;
}

bool QtTray::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick) {
    return false;
  }
  if (!watched->isWidgetType() ||
      std::strcmp(watched->metaObject()->className(), "QSystemTrayIconSys") != 0) {
    return false;
  }
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const bool left = mouse->button() == Qt::LeftButton;
  const bool right = mouse->button() == Qt::RightButton;
  int message = 0;
  if (type == QEvent::MouseButtonPress)
    message = left ? kWmLButtonDown : right ? kWmRButtonDown : 0;
  if (type == QEvent::MouseButtonRelease) message = left ? kWmLButtonUp : right ? kWmRButtonUp : 0;
  if (type == QEvent::MouseButtonDblClick)
    message = left ? kWmLButtonDblClk : right ? kWmRButtonDblClk : 0;
  if (message) Report(message);
  return true;  // Qt's own handling would open things on the press
}

void QtTray::FillMenu(QMenu& into, const MenuItem& item) {
  for (const MenuItem& child : item.items) {
    if (child.Separator()) {
      into.addSeparator();
    } else if (!child.items.empty()) {
      FillMenu(*into.addMenu(QString::fromStdString(child.caption)), child);
    } else {
      QAction* action = into.addAction(QString::fromStdString(child.caption));
      const QString name = QString::fromStdString(child.name);
      SetCheck(action, child);
      QObject::connect(action, &QAction::triggered, [this, name] { Choose(name); });
    }
  }
}

void QtTray::SetMenu(const MenuItem& menu) {
  if (exported_ && SameShape(menu, menu_)) {
    CopyChecks(*exported_, menu, menu_);
  } else {
    if (!exported_) {
      exported_ = std::make_unique<QMenu>();
      if (icon_) icon_->setContextMenu(exported_.get());
    }
    for (QAction* action : exported_->actions()) {
      if (QMenu* sub = action->menu()) sub->deleteLater();
    }
    exported_->clear();
    FillMenu(*exported_, menu);
  }
  menu_ = menu;
}

int QtTray::LargestForHost(const WatcherFacts& watcher, qreal devicePixelRatio) {
  // Cinnamon's panel scales with the screen as Qt does.
  if (watcher.xapp) return kXappSlot * qCeil(devicePixelRatio);
  // xfce4-panel runs its notification area in a process of its own (the plugin's library on
  // its command line), or, built in, in the panel's. GTK scales it by GDK_SCALE alone, which
  // Qt does not read: a screen of more dots per inch leaves its slot as it was.
  const auto named = [&](const char* name) {
    return std::any_of(watcher.args.begin(), watcher.args.end(), [&](const QByteArray& arg) {
      return arg == name || arg.endsWith(QByteArray("/") + name);
    });
  };
  if (named("libsystray.so") || (!watcher.args.isEmpty() && named("xfce4-panel"))) {
    bool whole = false;
    const int scale = watcher.gdkScale.toInt(&whole);
    return kXfceSlot * (whole && scale > 1 ? scale : 1);
  }
  return kLargestIcon;
}

QIcon QtTray::HostIcon(const Canvas& picture, int largest) {
  std::vector<int> sizes;
  // Every even size is one the picture fills by whole repetition with an equal margin on each
  // side (16 and 20 are both even); hosts pick their slot's size, at their scale, from these
  // and then draw it 1:1. A slot smaller than the picture shows its middle, as on Windows.
  largest = std::clamp(largest, kHostIconSmallest, kLargestIcon);
  for (int slot = kHostIconSmallest; slot <= largest; slot += 2) sizes.push_back(slot);
  return QIcon(new HostIconEngine(picture, std::move(sizes)));
}

const QIcon& QtTray::IconFor(const Canvas* picture) {
  if (iconShown_.isNull() || picture != iconPicture_ || iconVersion_ != picture->Version()) {
    iconShown_ = HostIcon(*picture, largest_);
    iconPicture_ = picture;
    iconVersion_ = picture->Version();
    ++conversions_;
  }
  return iconShown_;
}

void QtTray::Apply(const TrayIconData& data, bool force) {
  if (!icon_) return;
  if (data.uFlags & kTrayIcon) {
    const Canvas* picture = data.hIcon;
    const std::uint64_t version = picture ? picture->Version() : 0;
    if (force || picture != shownPicture_ || version != shownVersion_) {
      icon_->setIcon(picture ? IconFor(picture) : QIcon());
      shownPicture_ = picture;
      shownVersion_ = version;
    }
  }
  if (data.uFlags & kTrayTip) {
    const QString tip =
        QString::fromUtf8(data.szTip.data(), static_cast<int>(strnlen(data.szTip.data(), 64)));
    if (force || tip != shownTip_) {
      icon_->setToolTip(tip);
      shownTip_ = tip;
    }
  }
  // Qt shows no icon without a picture; the first picture shows it.
  if (!icon_->isVisible() && !icon_->icon().isNull()) icon_->show();
}

bool QtTray::NotifyIcon(TrayOp op, const TrayIconData& data) {
  switch (op) {
    case TrayOp::Add:
      if (added_) return false;  // one icon per program, as the shell refuses a second add
      added_ = true;
      window_ = data.hWnd;
      id_ = data.uID;
      record_ = data;
      Watch();
      if (HostPresent()) {
        hostPresent_ = true;
        Create();
      } else {
        hostPresent_ = false;
        grace_->start(kGraceMs);
      }
      return true;
    case TrayOp::Modify:
      if (!added_ || data.hWnd != window_ || data.uID != id_) return false;
      record_ = data;
      Apply(data, repaintOnTick_);
      // Done once the icon's own window (an XEmbed tray's) is on screen, or when there is none
      // (a status-notifier host draws the picture itself).
      if (!TrayWindowWaiting()) repaintOnTick_ = false;
      return true;
    case TrayOp::Delete:
      if (!added_ || data.hWnd != window_ || data.uID != id_) return false;
      added_ = false;
      grace_->stop();
      if (icon_) {
        QSystemTrayIcon* old = icon_;
        icon_ = nullptr;
        old->hide();
        old->deleteLater();  // Exit is chosen from the icon's own menu, inside its signal
      }
      shownPicture_ = nullptr;
      shownTip_.clear();
      iconShown_ = QIcon();  // no host asks for it any more
      iconPicture_ = nullptr;
      return true;
  }
  return false;
}

}  // namespace vel::qt
