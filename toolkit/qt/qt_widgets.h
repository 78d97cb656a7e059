// The Qt widgets behind the runtime's windows and controls. They draw and report; they never
// change a value on their own: a click is reported and the runtime sets the new state.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "toolkit/canvas.h"
#include "toolkit/picture_scaling.h"

namespace vel::qt {

// A copy of a canvas as a Qt image (0xAARRGGBB words are Qt's ARGB32 layout).
QImage ToImage(const Canvas& canvas);

// A design picture for an image control in a box of the given size: repeated by the largest
// whole factor that the screen's ratio and the box allow, and marked with the screen's ratio so
// that Qt draws it pixel for pixel instead of resampling it.
QPixmap ImagePixmap(const Canvas& picture, QSize box, qreal dpr);

// A top-level window. Close requests and activation go to the runtime; Enter and Esc press the
// default and cancel buttons.
class NativeWindow : public QWidget {
 public:
  NativeWindow(Qt::WindowFlags flags, std::function<void()> onClose,
               std::function<void()> onActivate);

  QAbstractButton* defaultButton = nullptr;
  QAbstractButton* cancelButton = nullptr;
  bool centerPending = false;  // centred on the screen when first shown
  QMargins frame;              // the window manager's frame, known before the first show
  QPoint placedFrame;          // where the frame's corner was last put
  QPoint placedDevice;         // the same in device pixels
  QMargins deviceFrame;        // the manager's frame in device pixels
  bool placed = false;
  // Controls whose captions are fitted when the window is first shown (measuring text loads
  // the fonts, which a window never shown does not need).
  std::vector<QPointer<QWidget>> unfitted;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  std::function<void()> onClose_;
  std::function<void()> onActivate_;
};

// A picture box: shows the last canvas it was given, inside an optional sunken 2-pixel border.
// A new picture repaints only the rectangle of pixels that changed, and nothing when none did.
class CanvasWidget : public QWidget {
 public:
  CanvasWidget(QWidget* parent, bool border, QColor background);
  int BorderWidth() const { return border_ ? 2 : 0; }
  void SetPicture(const Canvas& canvas);
  const QImage& Picture() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // The DPI the picture is placed for: a picture held at the screen's resolution is shown
  // pixel for pixel, one of 96 DPI by whole-pixel repetition.
  int PlacementDpi(qreal dpr) const { return device_ ? kBaseDpi : qRound(dpr * kBaseDpi); }

  bool border_;
  QColor background_;
  bool device_ = false;
  QImage image_;  // premultiplied, so painting it needs no conversion
  // No translucent pixel set since the last new size: nothing of the background shows through.
  bool opaque_ = true;
};

// A frame: an etched rectangle whose top edge runs through the middle of its caption, so the
// layouts' first rows (placed just below the caption's middle) clear the edge.
class FrameWidget : public QWidget {
 public:
  FrameWidget(QWidget* parent, const QString& title);
  QString Title() const { return title_; }
  void SetTitle(const QString& title);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QString title_;
};

// A line control, drawn inside its own bounding box.
class LineWidget : public QWidget {
 public:
  LineWidget(QWidget* parent, QPoint from, QPoint to, QColor color, int width);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QPoint from_, to_;  // relative to this widget
  QColor color_;
  int width_;
};

// A label that reports clicks (the about window's link is one).
class ClickLabel : public QLabel {
 public:
  ClickLabel(QWidget* parent, std::function<void()> onClick);

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  std::function<void()> onClick_;
};

// Check box and option button whose state only the runtime changes: a click is reported through
// clicked() and the widget keeps its state until told otherwise.
class RuntimeCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void nextCheckState() override {}
};

class RuntimeRadioButton : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  void nextCheckState() override {}
};

// Tells screen readers that our option buttons are option buttons: Qt reports a checkable
// button that is not auto-exclusive as a check box, and ours keep their group through the
// runtime instead. Installed once, before the first window is made; it takes every
// QRadioButton of the process.
void InstallOptionButtonAccessibility();

}  // namespace vel::qt
