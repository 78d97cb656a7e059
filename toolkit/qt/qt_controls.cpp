/*
 * Turns one control of a form layout into a Qt widget parented to the place's container.
 * BuildControl picks a builder by kind, and the builder returns the widget together with what the
 * caller still has to know: whether its geometry is already set and whether it belongs beneath the
 * other controls. Only lines place themselves. User clicks go back through the place's click
 * callback, and push buttons also record themselves in the window as its default or cancel button.
 */
#include "toolkit/qt/qt_controls.h"

#include <QPushButton>
#include <algorithm>

#include "toolkit/qt/qt_text.h"
#include "toolkit/qt/qt_widgets.h"

namespace vel::qt {
namespace {

BuiltControl BuildPictureBox(const ControlLayout& c, const ControlPlace& at) {
  auto* box = new CanvasWidget(at.parent, c.border, c.hasBackColor ? Color(c.backColor) : QColor());
  if (c.picture) box->SetPicture(*c.picture);
  return {box};
}

BuiltControl BuildLabel(const ControlLayout& c, const ControlPlace& at) {
  auto* label = new ClickLabel(at.parent, at.click);
  // Left to detect the format itself, Qt would render a caption that contains tags as markup.
  label->setTextFormat(Qt::PlainText);
  label->setText(Text(c.caption));
  label->setWordWrap(true);
  label->setAlignment((c.centered ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, Color(c.foreColor));
  if (!c.transparent && c.hasBackColor) {
    pal.setColor(QPalette::Window, Color(c.backColor));
    // A label does not fill its background by default, so the Window colour set above would not
    // show without this.
    label->setAutoFillBackground(true);
  }
  label->setPalette(pal);
  return {label};
}

BuiltControl BuildCheckBox(const ControlLayout& c, const ControlPlace& at) {
  auto* box = new RuntimeCheckBox(Text(c.caption), at.parent);
  box->setTristate(c.value == 2);
  box->setCheckState(CheckState(c.value));
  // Qt emits clicked for user activation but not for setCheckState, so setting the state from code
  // reports no click.
  QObject::connect(box, &QAbstractButton::clicked, at.click);
  return {box};
}

BuiltControl BuildOptionButton(const ControlLayout& c, const ControlPlace& at) {
  auto* option = new RuntimeRadioButton(Text(c.caption), at.parent);
  // Exclusivity is kept per container by SetValue; Qt's own would refuse to clear the
  // selected button, which the program does (a settings file may select none).
  option->setAutoExclusive(false);
  option->setChecked(c.value != 0);
  QObject::connect(option, &QAbstractButton::clicked, at.click);
  return {option};
}

BuiltControl BuildFrame(const ControlLayout& c, const ControlPlace& at) {
  return {new FrameWidget(at.parent, Text(c.caption))};
}

// An image whose picture is drawn when the image is first shown.
class DrawnOnShowImage : public QLabel {
 public:
  DrawnOnShowImage(QWidget* parent, const Canvas& (*draw)()) : QLabel(parent), draw_(draw) {}

 protected:
  // Clearing draw_ after the first show keeps the pixmap for later shows instead of drawing it
  // again.
  void showEvent(QShowEvent* event) override {
    if (draw_) {
      setPixmap(QPixmap::fromImage(ToImage(draw_())));
      draw_ = nullptr;
    }
    QLabel::showEvent(event);
  }

 private:
  const Canvas& (*draw_)();
};

BuiltControl BuildImage(const ControlLayout& c, const ControlPlace& at) {
  auto* image =
      c.drawPicture ? new DrawnOnShowImage(at.parent, c.drawPicture) : new QLabel(at.parent);
  image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (c.picture) {
    image->setPixmap(ImagePixmap(*c.picture, at.rect.size(), at.parent->devicePixelRatioF()));
  }
  return {image, false, true};
}

BuiltControl BuildLine(const ControlLayout& c, const ControlPlace& at) {
  // From (left, top) to (width, height), inside a box that holds the pen's width.
  const QPoint a(at.px(c.left) + at.offset, at.py(c.top) + at.offset);
  const QPoint b(at.px(c.width) + at.offset, at.py(c.height) + at.offset);
  const int pen = std::max(1, c.lineWidth);
  // Normalized because a line may run up or to the left. With pen 1, a line from (10, 20) to (50,
  // 20) gets a box at (9, 19) of 43 by 3 pixels, in which its ends are (1, 1) and (41, 1).
  const QRect box = QRect(a, b).normalized().adjusted(-pen, -pen, pen, pen);
  auto* line =
      new LineWidget(at.parent, a - box.topLeft(), b - box.topLeft(), Color(c.foreColor), pen);
  line->setGeometry(box);
  return {line, true, true};
}

BuiltControl BuildButton(const ControlLayout& c, const ControlPlace& at) {
  auto* button = new QPushButton(Text(c.caption), at.parent);
  // Qt makes buttons inside a QDialog auto-default, and a focused one would then take Enter from
  // the layout's default button.
  button->setAutoDefault(false);
  if (c.isDefault) {
    button->setDefault(true);
    at.window->defaultButton = button;
  }
  if (c.isCancel) at.window->cancelButton = button;
  QObject::connect(button, &QAbstractButton::clicked, at.click);
  return {button};
}

}  // namespace

BuiltControl BuildControl(const ControlLayout& c, const ControlPlace& at) {
  switch (c.kind) {
    case ControlKind::Timer:
      return {};  // the runtime's own
    case ControlKind::PictureBox:
      return BuildPictureBox(c, at);
    case ControlKind::Label:
      return BuildLabel(c, at);
    case ControlKind::CheckBox:
      return BuildCheckBox(c, at);
    case ControlKind::OptionButton:
      return BuildOptionButton(c, at);
    case ControlKind::Frame:
      return BuildFrame(c, at);
    case ControlKind::Image:
      return BuildImage(c, at);
    case ControlKind::Line:
      return BuildLine(c, at);
    case ControlKind::Button:
      return BuildButton(c, at);
  }
  // Reached only by a kind outside the enumerators above; as with timers, the widget is null.
  return {};
}

}  // namespace vel::qt
