#include "toolkit/qt/qt_backend.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "toolkit/qt/qt_widgets.h"

namespace vel::qt {

namespace {

QString Text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), utf8.size());
}

QColor Color(Rgb c) {
  return QColor(c.r, c.g, c.b);
}

// The layout's font over the inherited one. A face that is not installed falls back to the
// system's font of the same kind (the layouts only ask for a serif face).
QFont MakeFont(const FontSpec& spec, QFont font) {
  if (!spec.face.empty()) {
    const QString face = Text(spec.face);
    font.setFamilies({face});
    if (!QFontDatabase::hasFamily(face)) font.setStyleHint(QFont::Serif);
  }
  if (spec.points > 0) font.setPointSizeF(spec.points);
  font.setBold(spec.bold);
  return font;
}

bool HasFont(const FontSpec& spec) {
  return !spec.face.empty() || spec.points > 0 || spec.bold;
}

QScreen* Screen() {
  return QGuiApplication::primaryScreen();
}

}  // namespace

QtBackend::QtBackend() {
  // Windows of the program come and go (meters are unloaded, the settings window hides); only
  // the program's own "Exit" ends it.
  QApplication::setQuitOnLastWindowClosed(false);
}

QtBackend::~QtBackend() {
  timers_.clear();
  if (tray_) delete tray_.data();
  for (auto& [handle, window] : windows_) {
    if (window) delete window.data();
  }
}

void QtBackend::SetEvents(BackendEvents* events) {
  events_ = events;
}

double QtBackend::TwipsPerPixelX() const {
  QScreen* s = Screen();
  const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
  return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

double QtBackend::TwipsPerPixelY() const {
  QScreen* s = Screen();
  const double dpi = s ? s->logicalDotsPerInchY() : 96.0;
  return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

double QtBackend::ScreenWidthTwips() const {
  QScreen* s = Screen();
  return (s ? s->geometry().width() : 1024) * TwipsPerPixelX();
}

double QtBackend::ScreenHeightTwips() const {
  QScreen* s = Screen();
  return (s ? s->geometry().height() : 768) * TwipsPerPixelY();
}

void QtBackend::CenterOnScreen(NativeWindow* w) {
  QScreen* s = Screen();
  if (!s) return;
  const QRect screen = s->geometry();
  const QSize outer = w->frameGeometry().size();
  w->move(screen.x() + (screen.width() - outer.width()) / 2,
          screen.y() + (screen.height() - outer.height()) / 2);
}

NativeWindow* QtBackend::FindWindow(int window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second.data();
}

QWidget* QtBackend::Widget(int handle) const {
  if (NativeWindow* w = FindWindow(handle)) return w;
  auto it = controls_.find(handle);
  return it == controls_.end() ? nullptr : it->second.widget.data();
}

void QtBackend::ReportClick(int control) {
  if (events_ && controls_.count(control)) events_->OnClick(control);
}

void QtBackend::CreateWindow(int window, const FormLayout& layout,
                             const std::vector<int>& controls) {
  const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
  auto px = [tx](double twips) { return static_cast<int>(std::lround(twips / tx)); };
  auto py = [ty](double twips) { return static_cast<int>(std::lround(twips / ty)); };

  Qt::WindowFlags flags = layout.border == BorderStyle::FixedToolWindow ? Qt::Tool : Qt::Window;
  flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
  if (layout.minButton) flags |= Qt::WindowMinimizeButtonHint;
  if (layout.maxButton) flags |= Qt::WindowMaximizeButtonHint;

  auto* w = new NativeWindow(
      flags,
      [this, window] {
        if (events_ && windows_.count(window)) events_->OnCloseRequest(window);
      },
      [this, window] {
        if (events_ && windows_.count(window)) events_->OnActivate(window);
      });
  windows_[window] = w;
  // An empty title would make the window system show the program's name instead.
  w->setWindowTitle(layout.caption.empty() ? QStringLiteral(" ") : Text(layout.caption));
  if (HasFont(layout.font)) w->setFont(MakeFont(layout.font, QApplication::font()));
  if (layout.hasBackColor) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Color(layout.backColor));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
  }
  if (layout.icon) w->setWindowIcon(QIcon(QPixmap::fromImage(ToImage(*layout.icon))));
  const QSize client(px(layout.clientWidth), py(layout.clientHeight));
  w->setFixedSize(client);
  if (layout.centerOnScreen) {
    // Centred now, by the size known before the window system adds its frame; centred again
    // at the first show, when the frame may be known.
    w->centerPending = true;
    CenterOnScreen(w);
  } else {
    // The layout gives the client area's corner; later moves place the outer frame.
    w->setGeometry(QRect(QPoint(px(layout.clientLeft), py(layout.clientTop)), client));
  }

  // Containers first, so that every control is made inside its own parent.
  std::map<std::string, QWidget*> byName;
  std::vector<bool> made(layout.controls.size(), false);
  std::vector<QWidget*> lowered;
  for (bool progress = true; progress;) {
    progress = false;
    for (std::size_t i = 0; i < layout.controls.size() && i < controls.size(); ++i) {
      if (made[i]) continue;
      const ControlLayout& c = layout.controls[i];
      QWidget* parent = w;
      int offset = 0;
      if (!c.container.empty()) {
        auto it = byName.find(c.container);
        if (it == byName.end()) continue;  // its container comes in a later round
        parent = it->second;
        if (auto* box = dynamic_cast<CanvasWidget*>(parent)) offset = box->BorderWidth();
      }
      made[i] = true;
      progress = true;
      const int handle = controls[i];
      const QRect rect(px(c.left) + offset, py(c.top) + offset, px(c.width), py(c.height));
      QWidget* widget = nullptr;
      switch (c.kind) {
        case ControlKind::Timer:
          break;
        case ControlKind::PictureBox: {
          auto* box =
              new CanvasWidget(parent, c.border, c.hasBackColor ? Color(c.backColor) : QColor());
          if (c.picture) box->SetPicture(*c.picture);
          widget = box;
          break;
        }
        case ControlKind::Label: {
          auto* label = new ClickLabel(parent, [this, handle] { ReportClick(handle); });
          label->setTextFormat(Qt::PlainText);
          label->setText(Text(c.caption));
          label->setWordWrap(true);
          label->setAlignment((c.centered ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
          QPalette pal = label->palette();
          pal.setColor(QPalette::WindowText, Color(c.foreColor));
          if (!c.transparent && c.hasBackColor) {
            pal.setColor(QPalette::Window, Color(c.backColor));
            label->setAutoFillBackground(true);
          }
          label->setPalette(pal);
          widget = label;
          break;
        }
        case ControlKind::CheckBox: {
          auto* box = new RuntimeCheckBox(Text(c.caption), parent);
          box->setTristate(c.value == 2);
          box->setCheckState(c.value == 0   ? Qt::Unchecked
                             : c.value == 1 ? Qt::Checked
                                            : Qt::PartiallyChecked);
          QObject::connect(box, &QAbstractButton::clicked, [this, handle] { ReportClick(handle); });
          widget = box;
          break;
        }
        case ControlKind::OptionButton: {
          auto* option = new RuntimeRadioButton(Text(c.caption), parent);
          // Exclusivity is kept per container by SetValue; Qt's own would refuse to clear the
          // selected button, which the program does (a settings file may select none).
          option->setAutoExclusive(false);
          option->setChecked(c.value != 0);
          QObject::connect(option, &QAbstractButton::clicked,
                           [this, handle] { ReportClick(handle); });
          widget = option;
          break;
        }
        case ControlKind::Frame:
          widget = new FrameWidget(parent, Text(c.caption));
          break;
        case ControlKind::Image: {
          auto* image = new QLabel(parent);
          image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
          if (c.picture) image->setPixmap(QPixmap::fromImage(ToImage(*c.picture)));
          widget = image;
          lowered.push_back(image);
          break;
        }
        case ControlKind::Line: {
          // From (left, top) to (width, height), inside a box that holds the pen's width.
          const QPoint a(px(c.left) + offset, py(c.top) + offset);
          const QPoint b(px(c.width) + offset, py(c.height) + offset);
          const int pen = std::max(1, c.lineWidth);
          QRect box = QRect(a, b).normalized().adjusted(-pen, -pen, pen, pen);
          auto* line =
              new LineWidget(parent, a - box.topLeft(), b - box.topLeft(), Color(c.foreColor), pen);
          line->setGeometry(box);
          widget = line;
          lowered.push_back(line);
          break;
        }
        case ControlKind::Button: {
          auto* button = new QPushButton(Text(c.caption), parent);
          button->setAutoDefault(false);
          if (c.isDefault) {
            button->setDefault(true);
            w->defaultButton = button;
          }
          if (c.isCancel) w->cancelButton = button;
          QObject::connect(button, &QAbstractButton::clicked,
                           [this, handle] { ReportClick(handle); });
          widget = button;
          break;
        }
      }
      controls_[handle] = ControlEntry{widget, static_cast<int>(c.kind), window};
      if (!widget) continue;
      byName[c.name] = widget;
      if (c.kind != ControlKind::Line) widget->setGeometry(rect);
      if (HasFont(c.font)) widget->setFont(MakeFont(c.font, parent->font()));
      if (!c.tooltip.empty()) widget->setToolTip(Text(c.tooltip));
      if (!c.visible) widget->setHidden(true);
    }
  }
  // Lines and images are painted on the window's surface, beneath every other control.
  for (auto it = lowered.rbegin(); it != lowered.rend(); ++it) (*it)->lower();
}

void QtBackend::DestroyWindow(int window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  QPointer<NativeWindow> w = it->second;
  windows_.erase(it);
  for (auto c = controls_.begin(); c != controls_.end();) {
    c = c->second.window == window ? controls_.erase(c) : std::next(c);
  }
  if (w) {
    w->hide();
    // Later: this may run inside one of the window's own event handlers.
    w->deleteLater();
  }
}

void QtBackend::SetVisible(int window, bool visible) {
  NativeWindow* w = FindWindow(window);
  if (!w) return;
  if (!visible) {
    w->hide();
    return;
  }
  const bool center = w->centerPending;
  w->centerPending = false;
  if (center) CenterOnScreen(w);
  w->show();
  // The frame may be known now that the window is mapped.
  if (center) CenterOnScreen(w);
  w->raise();
  w->activateWindow();
}

void QtBackend::SetCaption(int window, const std::string& text) {
  if (NativeWindow* w = FindWindow(window)) {
    w->setWindowTitle(text.empty() ? QStringLiteral(" ") : Text(text));
  }
}

void QtBackend::MoveWindow(int window, double leftTwips, double topTwips) {
  NativeWindow* w = FindWindow(window);
  if (!w) return;
  w->centerPending = false;
  // move() places the outer frame, as the program's positions mean.
  w->move(static_cast<int>(std::lround(leftTwips / TwipsPerPixelX())),
          static_cast<int>(std::lround(topTwips / TwipsPerPixelY())));
}

void QtBackend::WindowRect(int window, double& left, double& top, double& width,
                           double& height) const {
  NativeWindow* w = FindWindow(window);
  if (!w) {
    left = top = width = height = 0;
    return;
  }
  const QRect r = w->frameGeometry();
  left = r.x() * TwipsPerPixelX();
  top = r.y() * TwipsPerPixelY();
  width = r.width() * TwipsPerPixelX();
  height = r.height() * TwipsPerPixelY();
}

void QtBackend::SetTopmost(int window) {
  NativeWindow* w = FindWindow(window);
  if (!w) return;
  if (!(w->windowFlags() & Qt::WindowStaysOnTopHint)) {
    const Qt::WindowFlags flags = w->windowFlags() | Qt::WindowStaysOnTopHint;
    if (w->windowHandle()) {
      // Already a native window: change its state in place. setWindowFlags would hide and
      // re-create it, and the re-shown window would be activated again.
      w->overrideWindowFlags(flags);
      w->windowHandle()->setFlags(flags);
    } else {
      w->setWindowFlags(flags);
    }
  }
  if (!w->isVisible()) {
    const bool quiet = w->testAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->show();
    w->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
  }
  w->raise();
}

void QtBackend::SetValue(int control, int value) {
  auto it = controls_.find(control);
  if (it == controls_.end() || !it->second.widget) return;
  QWidget* widget = it->second.widget;
  if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    const QSignalBlocker quiet(box);
    if (value == 2) box->setTristate(true);
    box->setCheckState(value == 0   ? Qt::Unchecked
                       : value == 1 ? Qt::Checked
                                    : Qt::PartiallyChecked);
  } else if (auto* option = qobject_cast<QRadioButton*>(widget)) {
    const QSignalBlocker quiet(option);
    option->setChecked(value != 0);
    if (value != 0 && option->parentWidget()) {
      // One selection per container.
      for (auto* sibling :
           option->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
        if (sibling != option) {
          const QSignalBlocker quietSibling(sibling);
          sibling->setChecked(false);
        }
      }
    }
  }
}

void QtBackend::SetText(int control, const std::string& text) {
  auto it = controls_.find(control);
  if (it == controls_.end() || !it->second.widget) return;
  QWidget* widget = it->second.widget;
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(Text(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(Text(text));
  } else if (auto* frame = dynamic_cast<FrameWidget*>(widget)) {
    frame->SetTitle(Text(text));
  }
}

void QtBackend::Repaint(int control, const Canvas& picture) {
  auto it = controls_.find(control);
  if (it == controls_.end() || !it->second.widget) return;
  QWidget* widget = it->second.widget;
  if (auto* box = dynamic_cast<CanvasWidget*>(widget)) {
    box->SetPicture(picture);
  } else if (auto* image = qobject_cast<QLabel*>(widget)) {
    image->setPixmap(QPixmap::fromImage(ToImage(picture)));
  }
}

void QtBackend::StartTimer(int timer, int intervalMs) {
  auto& t = timers_[timer];
  if (!t) {
    t = std::make_unique<QTimer>();
    QObject::connect(t.get(), &QTimer::timeout, [this, timer] {
      if (events_) events_->OnTimer(timer);
    });
  }
  t->start(std::max(1, intervalMs));
}

void QtBackend::StopTimer(int timer) {
  auto it = timers_.find(timer);
  if (it == timers_.end()) return;
  // The tick that stops its own timer is still running inside the timer's signal.
  it->second->stop();
  it->second.release()->deleteLater();
  timers_.erase(it);
}

void QtBackend::PumpEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtBackend::MessageBox(const std::string& text, const std::string& title) {
  QMessageBox box(QMessageBox::NoIcon, Text(title), Text(text), QMessageBox::Ok);
  box.exec();
}

std::string QtBackend::PopupMenu(int window, const MenuItem& menu) {
  (void)window;
  QMenu popup;
  std::function<void(QMenu&, const MenuItem&)> fill = [&](QMenu& into, const MenuItem& item) {
    for (const MenuItem& child : item.items) {
      if (child.Separator()) {
        into.addSeparator();
      } else if (!child.items.empty()) {
        fill(*into.addMenu(Text(child.caption)), child);
      } else {
        QAction* action = into.addAction(Text(child.caption));
        action->setData(Text(child.name));
        // Only checked items are checkable: unchecked ones then show no empty box.
        if (child.checked) {
          action->setCheckable(true);
          action->setChecked(true);
        }
      }
    }
  };
  fill(popup, menu);
  QAction* chosen = popup.exec(QCursor::pos());
  return chosen ? chosen->data().toString().toStdString() : std::string();
}

const QIcon& QtBackend::TrayIconFor(const Canvas* picture) {
  CachedIcon& cached = trayIcons_[picture];
  if (cached.icon.isNull() || cached.version != picture->Version()) {
    cached.icon = QIcon(QPixmap::fromImage(ToImage(*picture)));
    cached.version = picture->Version();
    ++trayConversions_;
  }
  return cached.icon;
}

void QtBackend::ApplyTray(const TrayIconData& data, bool first) {
  constexpr std::uint32_t kIcon = 2, kTip = 4;
  if (data.uFlags & kIcon) {
    const Canvas* picture = data.hIcon;
    const std::uint64_t version = picture ? picture->Version() : 0;
    if (first || picture != trayPicture_ || version != trayPictureVersion_) {
      tray_->setIcon(picture ? TrayIconFor(picture) : QIcon());
      trayPicture_ = picture;
      trayPictureVersion_ = version;
    }
  }
  if (data.uFlags & kTip) {
    const QString tip =
        QString::fromUtf8(data.szTip.data(), static_cast<int>(strnlen(data.szTip.data(), 64)));
    if (first || tip != trayTip_) {
      tray_->setToolTip(tip);
      trayTip_ = tip;
    }
  }
  // Qt shows no icon without a picture; the first picture shows it.
  if (!tray_->isVisible() && !tray_->icon().isNull()) tray_->show();
}

void QtBackend::ReportTray(int message) {
  if (events_ && tray_) events_->OnMouseMove(trayWindow_, message * TwipsPerPixelX());
}

bool QtBackend::NotifyIcon(TrayOp op, const TrayIconData& data) {
  switch (op) {
    case TrayOp::Add: {
      if (tray_) return false;  // one icon per program, as the shell refuses a second add
      tray_ = new QSystemTrayIcon();
      trayWindow_ = data.hWnd;
      trayId_ = data.uID;
      QObject::connect(tray_.data(), &QSystemTrayIcon::activated,
                       [this](QSystemTrayIcon::ActivationReason reason) {
                         switch (reason) {
                           case QSystemTrayIcon::Trigger:
                             ReportTray(kWmLButtonUp);
                             break;
                           case QSystemTrayIcon::Context:
                             ReportTray(kWmRButtonUp);
                             break;
                           case QSystemTrayIcon::DoubleClick:
                             ReportTray(kWmLButtonDblClk);
                             break;
                           default:
                             break;
                         }
                       });
      if (!QSystemTrayIcon::isSystemTrayAvailable() && !trayWarned_) {
        trayWarned_ = true;
        std::fprintf(stderr,
                     "velmora: no notification area found; the icon will appear when one "
                     "starts\n");
        std::fflush(stderr);
      }
      ApplyTray(data, true);
      return true;
    }
    case TrayOp::Modify:
      if (!tray_ || data.hWnd != trayWindow_ || data.uID != trayId_) return false;
      ApplyTray(data, false);
      return true;
    case TrayOp::Delete: {
      if (!tray_ || data.hWnd != trayWindow_ || data.uID != trayId_) return false;
      QSystemTrayIcon* icon = tray_;
      tray_ = nullptr;
      icon->hide();
      // Exit is chosen from the icon's own menu, inside its activation signal.
      icon->deleteLater();
      trayPicture_ = nullptr;
      trayTip_.clear();
      return true;
    }
  }
  return false;
}

void QtBackend::End() {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}

}  // namespace vel::qt
