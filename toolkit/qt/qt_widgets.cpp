#include "toolkit/qt/qt_widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "toolkit/picture_scaling.h"

namespace vel::qt {

namespace {

// An option button as a screen reader should see it: its caption, its selection, and a click
// as its one action, which runs the program's handler as a mouse click does.
class OptionButtonAccessible : public QAccessibleWidget {
 public:
  explicit OptionButtonAccessible(QAbstractButton* button)
      : QAccessibleWidget(button, QAccessible::RadioButton) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return Button()->text();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = Button()->isChecked();
    return s;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && Button()->isEnabled()) Button()->click();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

// Asked while the button is still being made (its interface is then kept for its life), when it
// is a QRadioButton but not yet one of ours: every option button of the program is ours.
QAccessibleInterface* OptionButtonFactory(const QString& className, QObject* object) {
  if (className != QLatin1String("QRadioButton")) return nullptr;
  auto* option = qobject_cast<QRadioButton*>(object);
  return option ? new OptionButtonAccessible(option) : nullptr;
}

}  // namespace

void InstallOptionButtonAccessibility() {
  static const bool installed = (QAccessible::installFactory(OptionButtonFactory), true);
  (void)installed;
}

QImage ToImage(const Canvas& canvas) {
  QImage image(canvas.Width(), canvas.Height(), QImage::Format_ARGB32);
  const auto& pixels = canvas.Argb();
  if (image.isNull() ||
      pixels.size() < static_cast<std::size_t>(canvas.Width()) * canvas.Height()) {
    return image;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(canvas.Width()) * 4;
  for (int y = 0; y < canvas.Height(); ++y) {
    std::memcpy(image.scanLine(y), pixels.data() + static_cast<std::size_t>(y) * canvas.Width(),
                rowBytes);
  }
  return image;
}

QPixmap ImagePixmap(const Canvas& picture, QSize box, qreal dpr) {
  const PicturePlacement at =
      PlacePicture(picture.Width(), picture.Height(), qRound(box.width() * dpr),
                   qRound(box.height() * dpr), qRound(dpr * kBaseDpi));
  QPixmap pixmap = QPixmap::fromImage(ToImage(RepeatPixels(picture, at.factor)));
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

NativeWindow::NativeWindow(Qt::WindowFlags flags, std::function<void()> onClose,
                           std::function<void()> onActivate)
    : QWidget(nullptr, flags), onClose_(std::move(onClose)), onActivate_(std::move(onActivate)) {}

bool NativeWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && onActivate_) onActivate_();
  return QWidget::event(e);
}

void NativeWindow::closeEvent(QCloseEvent* e) {
  // The program decides what a close request means (hide, unload or nothing).
  e->ignore();
  if (onClose_) onClose_();
}

void NativeWindow::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // A focused button takes Enter itself, as on the desktop this layout was designed for.
    auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
    QAbstractButton* target =
        focused && qobject_cast<QPushButton*>(focused) ? focused : defaultButton;
    if (target && target->isEnabled()) {
      target->click();
      return;
    }
  } else if (key == Qt::Key_Escape && cancelButton && cancelButton->isEnabled()) {
    cancelButton->click();
    return;
  }
  QWidget::keyPressEvent(e);
}

CanvasWidget::CanvasWidget(QWidget* parent, bool border, QColor background)
    : QWidget(parent), border_(border), background_(background) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

namespace {

// One pixel as QImage's premultiplied ARGB32 holds it: opaque pixels (all that the meters draw)
// are the same word; only translucent ones change.
inline std::uint32_t Premultiplied(std::uint32_t argb) {
  return (argb >> 24) == 0xFF ? argb : qPremultiply(argb);
}

}  // namespace

void CanvasWidget::SetPicture(const Canvas& canvas) {
  const int w = canvas.Width(), h = canvas.Height();
  const auto& pixels = canvas.Argb();
  if (pixels.size() < static_cast<std::size_t>(w) * h) return;
  const bool device = canvas.DeviceScale() != 1;
  if (image_.width() != w || image_.height() != h || device != device_) {
    device_ = device;
    // A new size: a new image, all of it new.
    image_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image_.isNull()) return;
    bool opaque = true;
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(image_.scanLine(y));
      const std::uint32_t* from = pixels.data() + static_cast<std::size_t>(y) * w;
      for (int x = 0; x < w; ++x) {
        opaque &= (from[x] >> 24) == 0xFF;
        row[x] = Premultiplied(from[x]);
      }
    }
    opaque_ = opaque;
    update();
    return;
  }
  // Same size: copy into the image we have and repaint only the rectangle that changed. An
  // opaque row that did not change compares equal as a whole; a changed one is copied from its
  // first to its last changed pixel.
  int left = w, right = -1, top = h, bottom = -1;
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image_.scanLine(y));
    const std::uint32_t* from = pixels.data() + static_cast<std::size_t>(y) * w;
    if (std::memcmp(row, from, rowBytes) == 0) continue;
    int first = 0;
    while (first < w && row[first] == Premultiplied(from[first])) ++first;
    if (first == w) continue;  // translucent pixels, already held premultiplied
    int last = w - 1;
    while (row[last] == Premultiplied(from[last])) --last;
    for (int x = first; x <= last; ++x) {
      opaque_ = opaque_ && (from[x] >> 24) == 0xFF;
      row[x] = Premultiplied(from[x]);
    }
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (bottom < 0) return;  // nothing changed: nothing to send
  // Picture pixels to widget pixels, as paintEvent places them (rounded outwards).
  const int b = BorderWidth();
  const qreal dpr = devicePixelRatioF();
  const PicturePlacement at = PlacePicture(w, h, qRound((width() - 2 * b) * dpr),
                                           qRound((height() - 2 * b) * dpr), PlacementDpi(dpr));
  const qreal x0 = b + (at.left + left * at.factor) / dpr;
  const qreal y0 = b + (at.top + top * at.factor) / dpr;
  const qreal x1 = b + (at.left + (right + 1) * at.factor) / dpr;
  const qreal y1 = b + (at.top + (bottom + 1) * at.factor) / dpr;
  const QRect changed(QPoint(qFloor(x0), qFloor(y0)), QPoint(qCeil(x1) - 1, qCeil(y1) - 1));
  update(changed.intersected(rect().adjusted(b, b, -b, -b)));
}

void CanvasWidget::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const int b = BorderWidth();
  const QRect inside = rect().adjusted(b, b, -b, -b);
  const QRegion& damaged = e->region();
  if (image_.isNull()) {
    p.fillRect(inside, background_);
  } else {
    // A picture of 96 DPI: on a denser screen each pixel becomes k x k device pixels (a whole k,
    // never blended or unevenly repeated at 150%), centred in the box. One held at the screen's
    // resolution is shown pixel for pixel, centred.
    const qreal dpr = devicePixelRatioF();
    const PicturePlacement at =
        PlacePicture(image_.width(), image_.height(), qRound(inside.width() * dpr),
                     qRound(inside.height() * dpr), PlacementDpi(dpr));
    QImage shown = image_;  // shares the pixels
    shown.setDevicePixelRatio(dpr / at.factor);
    const QPointF origin(b + at.left / dpr, b + at.top / dpr);
    const QRectF picture(
        origin, QSizeF(image_.width() * at.factor / dpr, image_.height() * at.factor / dpr));
    // The background only where the picture leaves the box uncovered.
    const QRegion uncovered = QRegion(inside).subtracted(QRegion(picture.toAlignedRect()));
    for (const QRect& r : uncovered.intersected(damaged)) p.fillRect(r, background_);
    p.setClipRect(inside);
    // Translucent pixels show the background beneath them, and so do the edges of a picture
    // placed at a fractional device pixel.
    if (!opaque_ || dpr != std::floor(dpr)) {
      for (const QRect& r :
           QRegion(picture.toAlignedRect()).intersected(inside).intersected(damaged))
        p.fillRect(r, background_);
    }
    p.drawImage(origin, shown);
    p.setClipping(false);
  }
  if (border_ && !inside.contains(damaged.boundingRect())) {
    // The classic sunken edge: shadow above and left, light below and right, two pixels deep.
    // Drawn only when the paint reaches it: a picture's own updates stay inside.
    const int w = width(), h = height();
    // Filled strips rather than lines: at a scale that is not whole a line's rasterisation can
    // reach a device pixel into the picture, a rectangle keeps to its own pixels.
    auto edge = [&](int inset, QColor topLeft, QColor bottomRight) {
      const int across = w - 2 * inset, down = h - 2 * inset;
      p.fillRect(QRect(inset, inset, across, 1), topLeft);
      p.fillRect(QRect(inset, inset, 1, down), topLeft);
      p.fillRect(QRect(inset, h - 1 - inset, across, 1), bottomRight);
      p.fillRect(QRect(w - 1 - inset, inset, 1, down), bottomRight);
    };
    edge(0, QColor(128, 128, 128), QColor(255, 255, 255));
    edge(1, QColor(64, 64, 64), QColor(212, 208, 200));
  }
}

FrameWidget::FrameWidget(QWidget* parent, const QString& title) : QWidget(parent), title_(title) {}

void FrameWidget::SetTitle(const QString& title) {
  title_ = title;
  update();
}

void FrameWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFontMetrics metrics = fontMetrics();
  const int top = metrics.height() / 2;
  const QRect box = rect().adjusted(0, top, -1, -1);
  // Etched: a shadow line with a light line one pixel below and to the right.
  p.setPen(palette().color(QPalette::Light));
  p.drawRect(box.translated(1, 1).adjusted(0, 0, -1, -1));
  p.setPen(palette().color(QPalette::Mid));
  p.drawRect(box.adjusted(0, 0, -1, -1));
  if (!title_.isEmpty()) {
    const QString& text = title_;
    const int textWidth = metrics.horizontalAdvance(text);
    const QRect caption(7, 0, textWidth + 2, metrics.height());
    p.fillRect(caption, palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(caption.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
  }
}

LineWidget::LineWidget(QWidget* parent, QPoint from, QPoint to, QColor color, int width)
    : QWidget(parent), from_(from), to_(to), color_(color), width_(width) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QPen(color_, width_, Qt::SolidLine, Qt::SquareCap));
  p.drawLine(from_, to_);
}

ClickLabel::ClickLabel(QWidget* parent, std::function<void()> onClick)
    : QLabel(parent), onClick_(std::move(onClick)) {}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick_) {
    onClick_();
    return;
  }
  QLabel::mouseReleaseEvent(e);
}

}  // namespace vel::qt
