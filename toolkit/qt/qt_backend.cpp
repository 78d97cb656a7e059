#include "toolkit/qt/qt_backend.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QHash>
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

#include "toolkit/qt/qt_controls.h"
#include "toolkit/qt/qt_text.h"
#include "toolkit/qt/qt_widgets.h"
#include "toolkit/qt/x11_desktop.h"

namespace vel::qt {

namespace {

// The layout's font over the inherited one. A face that is not installed falls back to the
// system's font of the same kind (the layouts only ask for a serif face).
QFont MakeFont(const FontSpec& spec, QFont font) {
  if (!spec.face.empty()) {
    const QString face = Text(spec.face);
    font.setFamilies({face});
    // The answer does not change while the program runs: asked once per face.
    static QHash<QString, bool> installed;
    auto known = installed.constFind(face);
    if (known == installed.constEnd())
      known = installed.insert(face, QFontDatabase::hasFamily(face));
    if (!known.value()) font.setStyleHint(QFont::Serif);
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

// Device pixels to one of Qt's own: at a scale that is not whole, Qt's pixels cannot name
// every device pixel, so places and sizes are reckoned in device pixels and only then given
// to Qt (and, to the pixel, to the window manager).
qreal Ratio() {
  QScreen* s = Screen();
  return s ? s->devicePixelRatio() : 1.0;
}

QPoint ToLogical(QPoint device) {
  const qreal r = Ratio();
  return QPoint(qRound(device.x() / r), qRound(device.y() / r));
}

}  // namespace

QtBackend::QtBackend()
    : tray_(
          [this](int control, int message) {
            if (events_) events_->OnMouseMove(control, message * TwipsPerPixelX());
          },
          [this](int control, bool present) {
            if (events_) events_->OnTrayHost(control, present);
          }) {
  // Windows of the program come and go (meters are unloaded, the settings window hides); only
  // the program's own "Exit" ends it.
  QApplication::setQuitOnLastWindowClosed(false);
  InstallOptionButtonAccessibility();
}

QtBackend::~QtBackend() {
  timers_.clear();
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

void QtBackend::WorkArea(double& left, double& top, double& width, double& height) const {
  // The window system's work area (_NET_WORKAREA and its kin on X11), in the primary screen's
  // own coordinates as MoveWindow takes them.
  QScreen* s = Screen();
  if (!s) {
    Backend::WorkArea(left, top, width, height);
    return;
  }
  const QRect screen = s->geometry(), device = DeviceScreen();
  const QRect area = s->availableGeometry().intersected(screen);
  const qreal r = Ratio();
  // In device pixels; an edge on the screen's edge is the screen's own.
  const auto at = [r](int logical, int screenLogical, int screenDevice) {
    return logical == screenLogical ? screenDevice : qRound(logical * r);
  };
  const int x0 = at(area.left(), screen.left(), device.left());
  const int y0 = at(area.top(), screen.top(), device.top());
  const int x1 =
      at(area.x() + area.width(), screen.x() + screen.width(), device.x() + device.width());
  const int y1 =
      at(area.y() + area.height(), screen.y() + screen.height(), device.y() + device.height());
  const double tx = TwipsPerPixelX() / r, ty = TwipsPerPixelY() / r;
  left = (x0 - device.x()) * tx;
  top = (y0 - device.y()) * ty;
  width = (x1 - x0) * tx;
  height = (y1 - y0) * ty;
}

double QtBackend::PictureScale() const {
  // Logical pixels of the screen's DPI, each of devicePixelRatio device pixels.
  QScreen* s = Screen();
  return s ? s->devicePixelRatio() * s->logicalDotsPerInchX() / 96.0 : 1.0;
}

double QtBackend::ScreenWidthTwips() const {
  return DeviceScreen().width() * TwipsPerPixelX() / Ratio();
}

double QtBackend::ScreenHeightTwips() const {
  return DeviceScreen().height() * TwipsPerPixelY() / Ratio();
}

// The primary screen in device pixels: the X screen's own size when it is the only monitor
// (Qt's own pixels of a 1024-pixel screen at 150% are 683, one more than there is room for).
QRect QtBackend::DeviceScreen() {
  QScreen* s = Screen();
  if (!s) return QRect(0, 0, 1024, 768);
  const QRect g = s->geometry();
  const qreal r = Ratio();
  if (r == 1) return g;
  QSize size = QGuiApplication::screens().size() == 1 ? x11::RootSize() : QSize();
  if (size.isEmpty()) size = QSize(qRound(g.width() * r), qRound(g.height() * r));
  return QRect(QPoint(qRound(g.x() * r), qRound(g.y() * r)), size);
}

QPoint QtBackend::DevicePoint(double leftTwips, double topTwips) const {
  const double tx = TwipsPerPixelX() / Ratio(), ty = TwipsPerPixelY() / Ratio();
  return DeviceScreen().topLeft() + QPoint(static_cast<int>(std::lround(leftTwips / tx)),
                                           static_cast<int>(std::lround(topTwips / ty)));
}

// Positions are the primary screen's own: its corner is the origin, wherever it lies on the
// desktop.
QPoint QtBackend::Origin() {
  QScreen* s = Screen();
  return s ? s->geometry().topLeft() : QPoint();
}

// The frame around the client area: what the window manager said it will draw, else what the
// window system reports for a shown window (nothing before).
QMargins QtBackend::Frame(const NativeWindow* w) {
  if (!w->frame.isNull()) return w->frame;
  const QRect outer = w->frameGeometry(), client = w->geometry();
  return QMargins(client.left() - outer.left(), client.top() - outer.top(),
                  outer.right() - client.right(), outer.bottom() - client.bottom());
}

QSize QtBackend::OuterSize(const NativeWindow* w) {
  return w->size().grownBy(Frame(w));
}

QMargins QtBackend::DeviceFrame(const NativeWindow* w) {
  if (!w->deviceFrame.isNull()) return w->deviceFrame;
  const QMargins f = Frame(w);
  const qreal r = Ratio();
  return QMargins(qRound(f.left() * r), qRound(f.top() * r), qRound(f.right() * r),
                  qRound(f.bottom() * r));
}

QSize QtBackend::DeviceOuterSize(const NativeWindow* w) {
  const qreal r = Ratio();
  return QSize(qRound(w->width() * r), qRound(w->height() * r)).grownBy(DeviceFrame(w));
}

// Puts the frame's corner at a desktop point given in device pixels.
void QtBackend::PlaceFrameDevice(NativeWindow* w, QPoint device) {
  PlaceFrame(w, ToLogical(device));
  w->placedDevice = device;
  PlaceExactly(w);
}

// Qt puts a window on its own pixels; at a scale that is not whole the window system is asked
// for the device pixel itself.
void QtBackend::PlaceExactly(NativeWindow* w) {
  if (Ratio() == 1 || !w->placed || !w->windowHandle()) return;
  const QMargins f = DeviceFrame(w);
  x11::MoveClient(w, w->placedDevice + QPoint(f.left(), f.top()));
}

QPoint QtBackend::DeviceFrameCorner(const NativeWindow* w) {
  const qreal r = Ratio();
  const QPoint logical = FrameCorner(w);
  // Where the program put it, unless it has moved since (by the user, say).
  if (r != 1 && w->placed &&
      (!w->isVisible() || (logical - ToLogical(w->placedDevice)).manhattanLength() <= 2)) {
    return w->placedDevice;
  }
  return QPoint(qRound(logical.x() * r), qRound(logical.y() * r));
}

// Puts the frame's corner at a desktop point. With a known frame the client area goes to its
// place inside it (Qt's move() of a window that has its native handle but was never shown
// would put the client area there); otherwise move() places the frame itself.
void QtBackend::PlaceFrame(NativeWindow* w, QPoint corner) {
  w->placedFrame = corner;
  w->placed = true;
  if (w->frame.isNull()) {
    w->move(corner);
  } else {
    w->setGeometry(QRect(corner + QPoint(w->frame.left(), w->frame.top()), w->size()));
  }
}

// Where the window's frame is: while it is hidden, where it was last put (the window system's
// notes about a window that is not mapped can move Qt's idea of it back to where the X window
// happens to be).
QPoint QtBackend::FrameCorner(const NativeWindow* w) {
  if (w->placed && !w->isVisible()) return w->placedFrame;
  const QMargins frame = Frame(w);
  return w->geometry().topLeft() - QPoint(frame.left(), frame.top());
}

void QtBackend::CenterOnScreen(NativeWindow* w) {
  if (!Screen()) return;
  const QRect screen = DeviceScreen();
  const QSize outer = DeviceOuterSize(w);
  PlaceFrameDevice(w, QPoint(screen.x() + (screen.width() - outer.width()) / 2,
                             screen.y() + (screen.height() - outer.height()) / 2));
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

void QtBackend::SetAccessibleText(int handle, const std::string& name,
                                  const std::string& description) {
  QWidget* widget = Widget(handle);
  if (!widget) return;
  // Qt tells an assistive technology that listens (AT-SPI) about each change itself.
  const QString n = QString::fromStdString(name), d = QString::fromStdString(description);
  if (widget->accessibleName() != n) widget->setAccessibleName(n);
  if (widget->accessibleDescription() != d) widget->setAccessibleDescription(d);
}

void QtBackend::ReportClick(int control) {
  if (events_ && controls_.count(control)) events_->OnClick(control);
}

void QtBackend::CreateWindow(int window, const FormLayout& layout,
                             const std::vector<int>& controls) {
  MakeControls(MakeWindow(window, layout), window, layout, controls);
}

int QtBackend::Px(double twips) const {
  return static_cast<int>(std::lround(twips / TwipsPerPixelX()));
}

int QtBackend::Py(double twips) const {
  return static_cast<int>(std::lround(twips / TwipsPerPixelY()));
}

NativeWindow* QtBackend::MakeWindow(int window, const FormLayout& layout) {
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
  const QSize client(Px(layout.clientWidth), Py(layout.clientHeight));
  w->setFixedSize(client);
  // The frame is asked for now, so that the first placement already counts it (no jump when
  // the window manager adds it at the first show).
  // The manager gives the frame in device pixels; the window is placed in Qt's own pixels.
  const QMargins device = x11::FrameExtents(w);
  w->deviceFrame = device;
  const qreal ratio = w->devicePixelRatioF();
  w->frame = ratio == 1 ? device
                        : QMargins(qRound(device.left() / ratio), qRound(device.top() / ratio),
                                   qRound(device.right() / ratio), qRound(device.bottom() / ratio));
  if (layout.centerOnScreen) {
    // Centred again at the first show, in case the size changed meanwhile.
    w->centerPending = true;
    CenterOnScreen(w);
  } else {
    // The layout gives the client area's corner; later moves place the outer frame.
    const QPoint corner = Origin() + QPoint(Px(layout.clientLeft), Py(layout.clientTop));
    if (w->frame.isNull()) {
      w->setGeometry(QRect(corner, client));
    } else {
      PlaceFrameDevice(w, DevicePoint(layout.clientLeft, layout.clientTop) -
                              QPoint(w->deviceFrame.left(), w->deviceFrame.top()));
    }
  }
  return w;
}

void QtBackend::MakeControls(NativeWindow* w, int window, const FormLayout& layout,
                             const std::vector<int>& controls) {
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
      ControlPlace place;
      place.parent = parent;
      place.window = w;
      place.rect = QRect(Px(c.left) + offset, Py(c.top) + offset, Px(c.width), Py(c.height));
      place.px = [this](double twips) { return Px(twips); };
      place.py = [this](double twips) { return Py(twips); };
      place.offset = offset;
      place.click = [this, handle] { ReportClick(handle); };
      const BuiltControl built = BuildControl(c, place);
      QWidget* widget = built.widget;
      if (built.beneath) lowered.push_back(widget);
      controls_[handle] = ControlEntry{widget, static_cast<int>(c.kind), window};
      if (!widget) continue;
      byName[c.name] = widget;
      if (!built.placed) widget->setGeometry(place.rect);
      if (HasFont(c.font)) widget->setFont(MakeFont(c.font, parent->font()));
      w->unfitted.emplace_back(widget);
      if (!c.tooltip.empty()) widget->setToolTip(Text(c.tooltip));
      if (!c.visible) widget->setHidden(true);
    }
  }
  // Lines and images are painted on the window's surface, beneath every other control.
  for (auto it = lowered.rbegin(); it != lowered.rend(); ++it) (*it)->lower();
}

void QtBackend::FitCaptions(NativeWindow* w) {
  for (const QPointer<QWidget>& widget : w->unfitted) {
    if (widget) FitCaption(widget);
  }
  w->unfitted.clear();
}

// A check box, option button or frame whose caption does not fit with the font in use grows to
// the right (and a check box or option button downwards) until it does.
void QtBackend::FitCaption(QWidget* widget) {
  QSize need;
  if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
    // The style's own width for box, gap and text; down, the text's line alone counts.
    need = QSize(widget->sizeHint().width(), widget->fontMetrics().height());
  } else if (auto* frame = dynamic_cast<FrameWidget*>(widget)) {
    if (frame->Title().isEmpty()) return;
    // As FrameWidget paints it: 7 pixels in, a pixel of space each side, the edge beyond.
    need = QSize(frame->fontMetrics().horizontalAdvance(frame->Title()) + 7 + 2 + 9, 0);
  } else {
    return;
  }
  const QSize now = widget->size();
  if (need.width() > now.width() || need.height() > now.height()) {
    widget->resize(std::max(need.width(), now.width()), std::max(need.height(), now.height()));
  }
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
  const bool shown = w->isVisible();
  BeforeShow(w);
  // A minimised window is brought back; show() alone leaves it in the taskbar.
  if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  w->show();
  AfterShow(w);
  if (!shown) PlaceExactly(w);
  // A frame nobody announced (a manager that does not answer the request) is known only now.
  if (center && w->frame.isNull() && !Frame(w).isNull()) CenterOnScreen(w);
  w->raise();
  w->activateWindow();
  // Qt's own request waits for a map that will not come when the manager hid the window.
  if (shown && !w->isMinimized()) x11::BringBack(w);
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
  // The program's positions are those of the outer frame.
  PlaceFrameDevice(w, DevicePoint(leftTwips, topTwips));
}

void QtBackend::WindowRect(int window, double& left, double& top, double& width,
                           double& height) const {
  NativeWindow* w = FindWindow(window);
  if (!w) {
    left = top = width = height = 0;
    return;
  }
  const QPoint corner = DeviceFrameCorner(w) - DeviceScreen().topLeft();
  const QSize outer = DeviceOuterSize(w);
  const double tx = TwipsPerPixelX() / Ratio(), ty = TwipsPerPixelY() / Ratio();
  left = corner.x() * tx;
  top = corner.y() * ty;
  width = outer.width() * tx;
  height = outer.height() * ty;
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
      // Qt writes the window's type afresh with its flags; a shown window gets its mark again
      // before openbox, which reads a shown window's new type, can see it without.
      {
        const x11::ServerGrab held;
        w->windowHandle()->setFlags(flags);
        if (w->isVisible()) AfterShow(w);
      }
      // One not shown yet is made afresh now: Qt would do it inside its next show, after the
      // marks that must be there from the first map were written to the old one.
      if (!w->isVisible()) w->windowHandle()->destroy();
    } else {
      w->setWindowFlags(flags);
    }
  }
  if (!w->isVisible()) {
    BeforeShow(w);
    const bool quiet = w->testAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->show();
    w->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    PlaceExactly(w);
  }
  AfterShow(w);
  w->raise();
}

void QtBackend::SetValue(int control, int value) {
  auto it = controls_.find(control);
  if (it == controls_.end() || !it->second.widget) return;
  QWidget* widget = it->second.widget;
  if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    const QSignalBlocker quiet(box);
    if (value == 2) box->setTristate(true);
    box->setCheckState(CheckState(value));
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
  // Fitted to the caption it was made with, as if that had been measured at once.
  if (NativeWindow* w = FindWindow(it->second.window)) FitCaptions(w);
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
    image->setPixmap(ImagePixmap(picture, image->size(), image->devicePixelRatioF()));
  }
}

void QtBackend::StartTimer(int timer, int intervalMs) {
  if (intervalMs <= 0) {  // no interval, no ticks
    StopTimer(timer);
    return;
  }
  auto& t = timers_[timer];
  if (!t) {
    t = std::make_unique<QTimer>();
    QObject::connect(t.get(), &QTimer::timeout, [this, timer] {
      if (events_) events_->OnTimer(timer);
    });
  }
  t->start(intervalMs);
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
  if (boxesClosed_) return;
  QMessageBox box(QMessageBox::NoIcon, Text(title), Text(text), QMessageBox::Ok);
  openBoxes_.emplace_back(&box);
  box.exec();
  std::erase_if(openBoxes_, [&](const QPointer<QDialog>& b) { return !b || b == &box; });
}

void QtBackend::CloseMessageBoxes() {
  boxesClosed_ = true;
  // Each nested exec returns as the handlers above it unwind.
  for (const QPointer<QDialog>& box : openBoxes_) {
    if (box) box->done(QMessageBox::Ok);
  }
}

void QtBackend::AfterShow(NativeWindow* w) {
  // A window without a minimise or maximise button in its layout gets neither from any
  // manager. Most take that from the Motif hints Qt writes; openbox offers both to every
  // ordinary window whatever the hints say, so there the window is marked as a torn-off
  // toolbar, the one kind openbox never minimises (elsewhere the mark would cost the window
  // its title bar: marco draws none on a toolbar). Qt writes the window's type whenever it is
  // shown or its flags change, so the mark follows each of those; and it is there before the
  // first map too, since openbox reads the type only when it takes the window on.
  const Qt::WindowFlags flags = w->windowFlags();
  if (flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) return;
  const Qt::WindowFlags type = flags & Qt::WindowType_Mask;
  if ((type == Qt::Tool || type == Qt::Window) && x11::ManagerIgnoresMotifButtons()) {
    x11::ToolbarType(w);
  }
}

void QtBackend::BeforeShow(NativeWindow* w) {
  FitCaptions(w);
  // Every window is placed by the program: the manager is told so from the first map, also for
  // a window that was placed while it was hidden (Qt then still counts its position as
  // automatic, and a manager such as openbox would place it by its own rule instead).
  if (!w->isVisible() && w->placed) {
    PlaceFrame(w, w->placedFrame);
    QWindow* native = w->windowHandle();
    if (native && !w->frame.isNull()) native->setPosition(w->geometry().topLeft());
    PlaceExactly(w);
  }
  // Meter windows are small tool windows: no taskbar button, no place in a pager. The manager
  // reads this when the window is mapped and drops it when the window is hidden.
  if (!w->isVisible() && (w->windowFlags() & Qt::WindowType_Mask) == Qt::Tool) {
    x11::SkipTaskbarAndPager(w);
  }
  if (!w->isVisible()) AfterShow(w);
}

std::string QtBackend::PopupMenu(int window, const MenuItem& menu) {
  (void)window;
  // A choice made in a notification area's own copy of the menu: the item is known already.
  std::string answer = tray_.TakeChoice();
  if (!answer.empty()) return answer;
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
  if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
    // Native Wayland gives a pop-up a place only next to a surface of the program that was
    // just clicked; the click went to the panel, so the menu becomes a window of its own. A
    // fixed size has tiling managers float it at its own size instead of filling the screen.
    popup.ensurePolished();
    popup.setFixedSize(popup.sizeHint());
  }
  QAction* chosen = popup.exec(QCursor::pos());
  return chosen ? chosen->data().toString().toStdString() : std::string();
}

bool QtBackend::NotifyIcon(TrayOp op, const TrayIconData& data) {
  return tray_.NotifyIcon(op, data);
}

void QtBackend::SetTrayMenu(int window, const MenuItem& menu) {
  (void)window;
  tray_.SetMenu(menu);
}

void QtBackend::WatchSessionEnd() {
  sessionEnd_ = std::make_unique<SessionEndWatcher>(
      [this] {
        if (events_) events_->OnSessionEnd();
      },
      [this] {
        if (events_) events_->OnSessionSave();
      });
}

void QtBackend::End() {
  if (beforeEnd_) beforeEnd_();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}

}  // namespace vel::qt
