// The Qt back end with real widgets on the offscreen platform: layouts become widgets of the
// right pixel sizes, values round-trip without the widgets changing themselves, pictures reach
// the screen, and native events come back as the runtime expects them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <string>
#include <vector>

#include "resources/meter_layouts.h"
#include "resources/tray_icons.h"
#include "tests/support/event_recorder.h"
#include "toolkit/qt/qt_backend.h"
#include "toolkit/qt/qt_widgets.h"

namespace vel::test {
namespace {

using namespace vel::qt;

// Sizes and positions are in twips, measured from the container's corner, or from the window's
// when the container is left empty. The container moves to the end of the parameters here so that
// controls lying straight on the form can leave it out.
ControlLayout Make(const std::string& name, ControlKind kind, int left, int top, int width,
                   int height, const std::string& container = "") {
  return PlaceControl(name, kind, container, left, top, width, height);
}

// A small form with one of each control. The first option comes before its frame, so the
// back end must make containers first.
FormLayout DemoLayout() {
  // At 15 twips per pixel, which is 96 dots an inch, the client area of 3000 x 1800 twips comes to
  // 200 x 120 pixels.
  FormLayout f;
  f.name = "Demo";
  f.caption = "Демо";
  f.clientWidth = 3000;
  f.clientHeight = 1800;
  f.clientLeft = 300;
  f.clientTop = 450;
  f.minButton = true;
  f.font = FontSpec{"Times New Roman", 9.75, false, 204};

  // This names FrameA as its container although the frame stands later in the list. Its position
  // is measured from the frame, so 120, 240 is not a place in the window.
  ControlLayout optA1 = Make("OptA1", ControlKind::OptionButton, 120, 240, 1200, 255, "FrameA");
  optA1.caption = "Первый";
  optA1.value = 1;
  ControlLayout frame = Make("FrameA", ControlKind::Frame, 75, 15, 1500, 1200);
  frame.caption = "Группа";
  ControlLayout optA2 = Make("OptA2", ControlKind::OptionButton, 120, 600, 1200, 255, "FrameA");
  optA2.caption = "Второй";
  optA2.tooltip = "Update Every 1 Sec.";
  // With no container this option forms a group with the window itself. It can therefore start
  // selected together with OptA1, which belongs to FrameA.
  ControlLayout optB = Make("OptB", ControlKind::OptionButton, 1650, 240, 1200, 255);
  optB.value = 1;
  ControlLayout check = Make("Chk", ControlKind::CheckBox, 1650, 600, 1200, 255);
  check.caption = "Поверх всех окон";
  // At 15 twips per pixel the box is 66 x 32 pixels. The sunken edge takes 2 on each side, which
  // leaves 62 x 28 for a canvas.
  ControlLayout pic = Make("pic", ControlKind::PictureBox, 1650, 900, 990, 480);
  pic.border = true;
  pic.hasBackColor = true;
  pic.backColor = kBlack;
  // Position 0, 0 in a bordered box means the corner inside the border, so the tests expect this
  // label at pixel 2, 2 of the picture box.
  ControlLayout label = Make("lbl", ControlKind::Label, 0, 0, 900, 255, "pic");
  label.caption = "0%";
  label.foreColor = kWhite;
  label.centered = true;
  label.transparent = true;
  label.font = FontSpec{"Times New Roman", 9.75, true, 204};
  ControlLayout hidden = Make("hidden", ControlKind::Label, 0, 1300, 900, 255);
  hidden.visible = false;
  ControlLayout ok = Make("cmdOK", ControlKind::Button, 120, 1400, 900, 345);
  ok.caption = "OK";
  ok.isDefault = true;
  ControlLayout cancel = Make("cmdCancel", ControlKind::Button, 1100, 1400, 900, 345);
  cancel.caption = "Отмена";
  cancel.isCancel = true;
  ControlLayout timer = Make("Timer1", ControlKind::Timer, 0, 0, 0, 0);
  ControlLayout line = Make("Line1", ControlKind::Line, 0, 1290, 3000, 1290);
  // The order of this list decides the handles, so it must match the enum of handles below. A
  // control put in the middle shifts the handle of each one after it.
  f.controls = {optA1, frame, optA2, optB, check, pic, label, hidden, ok, cancel, timer, line};
  return f;
}

// Windows and controls share one space of handles in the back end. This window takes 1 and its
// controls start at 101; tests that make a second window use 2 and 201 onwards.
constexpr int kWindow = 1;
// Handles of DemoLayout's controls, in layout order.
enum : int {
  // The rest count up from here, so kFrameA is 102 and kLine, the twelfth, is 112. Handles() gives
  // out the same numbers when it starts at kOptA1.
  kOptA1 = 101,
  kFrameA,
  kOptA2,
  kOptB,
  kChk,
  kPic,
  kLbl,
  kHidden,
  kOk,
  kCancel,
  kTimer,
  kLine
};

// Numbers the controls by their place in the layout: with first = 201, the control at index 3 gets
// 204. Timers and lines take a number too, so the count matches the layout's list.
std::vector<int> Handles(const FormLayout& layout, int first) {
  std::vector<int> h;
  for (std::size_t i = 0; i < layout.controls.size(); ++i) h.push_back(first + static_cast<int>(i));
  return h;
}

// Processes events until the condition holds or a generous deadline passes. The deadline only
// keeps a broken build from hanging; nothing here measures time.
template <class Condition>
bool WaitFor(Condition done) {
  // Each pass handles what is pending for at most about 20 ms and then asks the condition again,
  // so a test goes on as soon as it holds.
  QDeadlineTimer deadline(10000);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // Asked once more, so that a condition met in the very last pass still counts. The condition is
  // called repeatedly and must not change what it tests.
  return done();
}

// Gives each test its own back end with DemoLayout's window made but still hidden. Tests that need
// painting, clicks or keys show it themselves first. What the back end reports lands in the
// recorder's log as text such as "click 103", which the tests compare.
class QtBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder is connected before the window is made, so anything reported while the controls
    // get their first values is in the log too. The test of values relies on this when it expects
    // an empty log.
    backend.SetEvents(&events);
    layout = DemoLayout();
    backend.CreateWindow(kWindow, layout, Handles(layout, kOptA1));
  }
  // Rounds to the nearest pixel at the back end's own scale: at 15 twips per pixel, 255 twips give
  // 17. Expected sizes go through here so that the tests hold at other scales as well.
  int Px(double twips) const {
    return static_cast<int>(std::lround(twips / backend.TwipsPerPixelX()));
  }
  int Py(double twips) const {
    return static_cast<int>(std::lround(twips / backend.TwipsPerPixelY()));
  }
  // Gives null for a control without a widget, such as a timer, and for handles whose window has
  // been destroyed.
  QWidget* W(int handle) { return backend.Widget(handle); }
  // Gives null also when the widget is of another class, so the tests check the result before they
  // use it where the class itself is in question.
  template <class T>
  T* As(int handle) {
    return qobject_cast<T*>(backend.Widget(handle));
  }

  QtBackend backend;
  EventRecorder events;
  FormLayout layout;
};

TEST_F(QtBackendTest, LayoutBecomesWidgetsOfTheRightPixelSizes) {
  QWidget* window = W(kWindow);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isWindow());
  EXPECT_FALSE(window->isVisible()) << "windows are made hidden";
  EXPECT_EQ(window->size(), QSize(Px(3000), Py(1800)));
  // Equal smallest and largest sizes are how a Qt window refuses to be resized.
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed border: no resizing";
  EXPECT_EQ(window->geometry().topLeft(), QPoint(Px(300), Py(450))) << "client corner";
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Демо"));
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_DOUBLE_EQ(window->font().pointSizeF(), 9.75);
  // Captions are measured, and their controls grown to fit, when the window is first shown.
  const int layoutWidth = W(kChk)->width();
  // The table below is filled in after this call because showing may widen a control. The check
  // box's width was read beforehand, which lets the next line prove that it had not been measured
  // until now.
  backend.SetVisible(kWindow, true);
  EXPECT_EQ(layoutWidth, Px(1200)) << "not measured while never shown";

  struct Case {
    int handle;
    QWidget* parent;
    QRect rect;  // pixels, in the parent
  };
  const int border = 2;  // the picture box's sunken edge
  // At 15 twips per pixel OptB is expected at 110, 16 with a size of 80 x 17. Controls in FrameA
  // are measured from the frame, and the label from the picture box's outer corner, so the border
  // appears in its position.
  const std::vector<Case> cases = {
      {kFrameA, window, QRect(Px(75), Py(15), Px(1500), Py(1200))},
      {kOptA1, W(kFrameA), QRect(Px(120), Py(240), Px(1200), Py(255))},
      {kOptA2, W(kFrameA), QRect(Px(120), Py(600), Px(1200), Py(255))},
      {kOptB, window, QRect(Px(1650), Py(240), Px(1200), Py(255))},
      // Its caption is wider than the layout's 1200 twips: it grows to fit.
      {kChk, window,
       QRect(Px(1650), Py(600), std::max(Px(1200), W(kChk)->sizeHint().width()), Py(255))},
      {kPic, window, QRect(Px(1650), Py(900), Px(990), Py(480))},
      {kLbl, W(kPic), QRect(border, border, Px(900), Py(255))},
      {kOk, window, QRect(Px(120), Py(1400), Px(900), Py(345))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handle);
    QWidget* w = W(c.handle);
    // Stops the test here when a widget is missing, since the next lines read through the pointer.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), c.parent);
    EXPECT_EQ(w->geometry(), c.rect);
  }
  EXPECT_EQ(W(kTimer), nullptr) << "timers have no widget";
  // isHidden tells whether the widget itself was hidden, whatever the state of its parents, so it
  // reads the layout's own flag.
  EXPECT_TRUE(W(kHidden)->isHidden());
  EXPECT_FALSE(W(kLbl)->isHidden());
  EXPECT_EQ(dynamic_cast<FrameWidget*>(W(kFrameA))->Title(), QString::fromUtf8("Группа"));
  EXPECT_EQ(W(kOptA2)->toolTip(), "Update Every 1 Sec.");
  EXPECT_TRUE(W(kLbl)->font().bold());
  EXPECT_FALSE(W(kLbl)->autoFillBackground()) << "a transparent label lets the picture show";
  EXPECT_EQ(W(kLbl)->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(QtBackendTest, CentredLayoutOpensInTheMiddleOfTheScreen) {
  // The copy keeps its clientLeft and clientTop of 300 and 450, so the test also shows that
  // centring wins over a given position.
  FormLayout centred = DemoLayout();
  centred.centerOnScreen = true;
  backend.CreateWindow(2, centred, Handles(centred, 201));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect frame = W(2)->frameGeometry();
  // One pixel of slack, because QRect works its centre out in whole numbers: a span of 200 pixels
  // starting at 0 has its centre at 99, not 100.
  EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
  // Checked again after the first showing, which is when captions are measured and could have
  // moved or resized something.
  backend.SetVisible(2, true);
  EXPECT_LE(std::abs(W(2)->frameGeometry().center().x() - screen.center().x()), 1);
}

TEST_F(QtBackendTest, LinesLieBeneathTheOtherControls) {
  // Qt stacks sibling widgets in the order of this list, the last one on top. The line is the last
  // control in the layout, so without special treatment it would lie over the others.
  const QObjectList& children = W(kWindow)->children();
  const auto indexOf = [&](int handle) { return children.indexOf(W(handle)); };
  EXPECT_LT(indexOf(kLine), indexOf(kFrameA));
  EXPECT_LT(indexOf(kLine), indexOf(kOk));
}

TEST_F(QtBackendTest, RealMeterLayoutKeepsItsCanvasAndLabelInsideTheBorder) {
  const FormLayout graph = GraphLayout();
  backend.CreateWindow(2, graph, Handles(graph, 201));
  // Handles start at 201, so 0 can stand for "not found". The controls are looked up by name
  // because their places in the real layout are not fixed here.
  int pic = 0, label = 0;
  for (std::size_t i = 0; i < graph.controls.size(); ++i) {
    if (graph.controls[i].name == "picGraph") pic = 201 + static_cast<int>(i);
    if (graph.controls[i].name == "lblCpuUsage") label = 201 + static_cast<int>(i);
  }
  ASSERT_TRUE(pic && label);
  QWidget* window = W(2);
  EXPECT_EQ(window->size(), QSize(Px(3585), Py(975)));
  // The window types share bits: Tool contains the bits of both Popup and Dialog. The type has to
  // be masked out and compared whole, as a plain test of bits could not tell them apart.
  EXPECT_TRUE((window->windowFlags() & Qt::WindowType_Mask) == Qt::Tool)
      << "meter windows are tool windows without a taskbar entry";
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  // The picture reaches past the client area, as the layout says; the window clips it.
  EXPECT_EQ(W(pic)->geometry(), QRect(0, 0, Px(3615), Py(975)));
  // 1560 twips are 104 pixels at the usual scale; the 2 added on each axis is the picture box's
  // border.
  EXPECT_EQ(W(label)->geometry().topLeft(), QPoint(Px(1560) + 2, 2));
}

TEST_F(QtBackendTest, ValuesRoundTripWithoutTheWidgetsChangingThemselves) {
  auto* a1 = As<QRadioButton>(kOptA1);
  auto* a2 = As<QRadioButton>(kOptA2);
  auto* b = As<QRadioButton>(kOptB);
  auto* chk = As<QCheckBox>(kChk);
  ASSERT_TRUE(a1 && a2 && b && chk);
  EXPECT_TRUE(a1->isChecked());
  EXPECT_TRUE(b->isChecked());

  // One value set by the program, and the state of all four buttons expected after it.
  struct Step {
    int handle;
    int value;
    bool a1, a2, b;
    Qt::CheckState chk;
  };
  // The steps build on each other: each starts from the state the one before it left, so their
  // order matters. The first selects OptA2, which clears OptA1 but leaves OptB, outside the frame,
  // selected.
  const std::vector<Step> steps = {
      // Selecting clears the others of its own container only.
      {kOptA2, 1, false, true, true, Qt::Unchecked},
      // Clearing the selected button leaves its container with none (Qt's own exclusive
      // groups refuse this).
      {kOptA2, 0, false, false, true, Qt::Unchecked},
      {kOptB, 0, false, false, false, Qt::Unchecked},
      {kChk, 2, false, false, false, Qt::PartiallyChecked},
      {kChk, 1, false, false, false, Qt::Checked},
      {kChk, 0, false, false, false, Qt::Unchecked},
      {kOptA1, 1, true, false, false, Qt::Unchecked},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.handle) + "=" + std::to_string(s.value));
    backend.SetValue(s.handle, s.value);
    EXPECT_EQ(a1->isChecked(), s.a1);
    EXPECT_EQ(a2->isChecked(), s.a2);
    EXPECT_EQ(b->isChecked(), s.b);
    EXPECT_EQ(chk->checkState(), s.chk);
  }
  // The log was not cleared before the steps, so this covers the making of the window as well as
  // the nine... values set above.
  EXPECT_TRUE(events.log.empty()) << "values set by the program are not reported as clicks";
}

TEST_F(QtBackendTest, UserClicksAreReportedAndLeaveTheStateToTheRuntime) {
  backend.SetVisible(kWindow, true);
  // One control of each kind that can be clicked. The label lies inside the picture box, and its
  // click must carry its own handle rather than the box's.
  for (int handle : {kOptA2, kChk, kOk, kLbl}) {
    SCOPED_TRACE(handle);
    events.log.clear();
    QWidget* w = W(handle);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    // Comparing the whole log proves that exactly one event came from the click, with nothing
    // reported twice and no change of value beside it.
    EXPECT_EQ(events.log, std::vector<std::string>{"click " + std::to_string(handle)});
  }
  // Plain Qt buttons would have switched by themselves on the clicks above. Here the states are
  // still those of the layout, because a click is only passed on and the state changes through
  // SetValue.
  EXPECT_FALSE(As<QRadioButton>(kOptA2)->isChecked());
  EXPECT_TRUE(As<QRadioButton>(kOptA1)->isChecked());
  EXPECT_EQ(As<QCheckBox>(kChk)->checkState(), Qt::Unchecked);
}

TEST_F(QtBackendTest, EnterAndEscapePressTheDefaultAndCancelButtons) {
  backend.SetVisible(kWindow, true);
  QWidget* window = W(kWindow);
  // The focus goes to a control that is neither of the two buttons, so what the keys press must
  // follow from the default and cancel marks and not from the focus.
  W(kChk)->setFocus();
  struct Case {
    Qt::Key key;
    int expected;
  };
  // Qt tells the main Return key from the keypad's Enter, so both are tried.
  for (const Case& c :
       {Case{Qt::Key_Return, kOk}, Case{Qt::Key_Enter, kOk}, Case{Qt::Key_Escape, kCancel}}) {
    SCOPED_TRACE(c.key);
    events.log.clear();
    QTest::keyClick(window, c.key);
    EXPECT_EQ(events.log, std::vector<std::string>{"click " + std::to_string(c.expected)});
  }
}

TEST_F(QtBackendTest, CloseRequestIsReportedAndTheWindowStays) {
  backend.SetVisible(kWindow, true);
  // close() gives false when the window turned the request down. The report carries the window's
  // handle, hence "close 1".
  EXPECT_FALSE(W(kWindow)->close());
  EXPECT_TRUE(events.Saw("close 1"));
  EXPECT_TRUE(W(kWindow)->isVisible()) << "only the runtime hides or destroys it";
}

TEST_F(QtBackendTest, DestroyedWindowReportsNothingMore) {
  // A QPointer turns null when its widget is deleted, which makes the deletion visible at the end;
  // a plain pointer would be left dangling.
  QPointer<QWidget> window = W(kWindow);
  backend.DestroyWindow(kWindow);
  EXPECT_EQ(backend.Widget(kWindow), nullptr);
  EXPECT_EQ(backend.Widget(kOk), nullptr);
  backend.SetValue(kChk, 1);  // stale handles are ignored
  backend.SetText(kLbl, "x");
  // No event loop runs in this test, so deletions put off with deleteLater would still be waiting.
  // This carries them out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

TEST_F(QtBackendTest, CanvasReachesThePictureBoxInsideItsBorder) {
  backend.SetVisible(kWindow, true);
  auto* pic = dynamic_cast<CanvasWidget*>(W(kPic));
  ASSERT_NE(pic, nullptr);
  // The border is 2 pixels on each side, so the canvas is 4 smaller than the widget both ways.
  const int inner = pic->width() - 4;
  Canvas canvas(inner, pic->height() - 4, kBlack);
  // With the end point left out, drawing to x = inner fills pixels 0 to inner - 1, the full width
  // of the canvas.
  canvas.Line(0, 0, inner, 0, kWhite);  // the top row, end point excluded
  backend.Repaint(kPic, canvas);
  QImage shot = pic->grab().toImage();
  EXPECT_EQ(shot.pixelColor(2, 2), QColor(Qt::white)) << "canvas (0, 0) sits inside the border";
  EXPECT_EQ(shot.pixelColor(2, 3), QColor(Qt::black));
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(128, 128, 128)) << "sunken edge, outer shadow";
  EXPECT_EQ(shot.pixelColor(pic->width() - 1, pic->height() - 1), QColor(Qt::white));

  canvas.Clear();
  // Both corners belong to the box, so it covers 3 x 3 pixels, from 5 to 7 across and 10 to 12
  // down. The check below looks at its middle, 6, 11, moved by the border.
  canvas.Box(5, 10, 7, 12, Rgb{0, 255, 0});
  backend.Repaint(kPic, canvas);
  shot = pic->grab().toImage();
  EXPECT_EQ(shot.pixelColor(2, 2), QColor(Qt::black)) << "a new picture replaces the old";
  EXPECT_EQ(shot.pixelColor(2 + 6, 2 + 11), QColor(0, 255, 0));
}

// A large picture of a window most runs never show is drawn only when the window is first shown,
// and then shows as any other picture.
int drawnOnShow = 0;
// The picture itself is built on the first call, but the counter goes up on each one, so it tells
// how often the back end asked. Nothing sets the counter back between tests.
const Canvas& CountedPicture() {
  static const Canvas picture = [] {
    Canvas c(8, 6, Rgb{0, 0, 255});
    c.Clear();
    c.SetPixel(7, 5, Rgb{255, 0, 0});
    return c;
  }();
  ++drawnOnShow;
  return picture;
}

TEST_F(QtBackendTest, ImageDrawnOnDemandWaitsForTheFirstShowing) {
  FormLayout lazy = DemoLayout();
  lazy.name = "Lazy";
  // 8 x 6 pixels at 15 twips each, the size of the counted picture, so its corners can be checked
  // pixel for pixel.
  ControlLayout image = PlaceControl("Image9", ControlKind::Image, {}, 0, 0, 8 * 15, 6 * 15);
  image.drawPicture = CountedPicture;
  lazy.controls = {image};
  backend.CreateWindow(2, lazy, {201});
  EXPECT_EQ(drawnOnShow, 0) << "made with its window";
  backend.SetVisible(2, true);
  EXPECT_EQ(drawnOnShow, 1);
  const QImage shot = W(201)->grab().toImage();
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(0, 0, 255));
  EXPECT_EQ(shot.pixelColor(7, 5), QColor(255, 0, 0));
  // Hiding and showing again tells the first showing from later ones: the back end must not ask
  // for the picture a second time.
  backend.SetVisible(2, false);
  backend.SetVisible(2, true);
  EXPECT_EQ(drawnOnShow, 1) << "drawn once";
  backend.DestroyWindow(2);
}

// What reaches the screen after a series of pictures: each new picture repaints only the
// pixels that changed (nothing when none did), and the screen still shows the whole of the last
// picture inside the untouched border.
TEST_F(QtBackendTest, PicturesRepaintOnlyWhatChangedAndTheScreenShowsTheLast) {
  backend.SetVisible(kWindow, true);
  auto* pic = dynamic_cast<CanvasWidget*>(W(kPic));
  ASSERT_NE(pic, nullptr);
  W(kLbl)->hide();  // the picture alone
  // Watches the widget's paint events, adding up the area they cover and counting them.
  struct PaintLog : QObject {
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) {
        painted += static_cast<QPaintEvent*>(e)->region();
        ++paints;
      }
      // False lets the event go on to the widget, which still paints itself as usual.
      return false;
    }
  } log;
  pic->installEventFilter(&log);
  const int w = pic->width() - 4, h = pic->height() - 4;
  Canvas canvas(w, h, kBlack);
  canvas.Line(0, h / 2, w, h / 2, kWhite);
  backend.Repaint(kPic, canvas);
  // A repaint arrives later through the event loop. Waiting for it also takes in the painting
  // caused by the first showing, so that neither is mistaken for a result of the steps below.
  ASSERT_TRUE(WaitFor([&] { return log.paints > 0; }));

  log.painted = {};
  log.paints = 0;
  backend.Repaint(kPic, canvas);  // the same picture again
  // Gives a paint event the chance to arrive. Without this the count would be zero whether or not
  // a repaint had been asked for.
  QCoreApplication::processEvents();
  EXPECT_EQ(log.paints, 0) << "an unchanged picture sends nothing";

  canvas.Box(5, 3, 9, 6, Rgb{0, 255, 0});  // 5x4 pixels at (5, 3), inside the box
  backend.Repaint(kPic, canvas);
  ASSERT_TRUE(WaitFor([&] { return log.paints > 0; }));
  // The same canvas with only the box added, so the area is the box moved by the border: 5 x 4
  // pixels at 7, 5.
  EXPECT_EQ(log.painted.boundingRect(), QRect(2 + 5, 2 + 3, 5, 4)) << "only the changed pixels";

  canvas.Clear();
  canvas.Box(w - 3, h - 3, w - 1, h - 1, Rgb{255, 0, 0});  // the bottom right corner
  backend.Repaint(kPic, canvas);
  QCoreApplication::processEvents();
  // grabWindow counts from the window's corner, so the picture box's own corner has to be
  // translated first.
  const QPoint at = pic->mapTo(pic->window(), QPoint(0, 0));
  // Taken from the screen and not with grab(), which would have the widget paint itself afresh in
  // full and so hide an area the partial repaints had missed.
  const QImage shot =
      pic->screen()
          ->grabWindow(pic->window()->winId(), at.x(), at.y(), pic->width(), pic->height())
          .toImage();
  // The pixels below are looked up in widget units, which match the image only when it has the
  // widget's size.
  ASSERT_EQ(shot.size(), pic->size());
  // Canvas pixel 6, 4 was inside the green box, which covered 5 to 9 across and 3 to 6 down.
  EXPECT_EQ(shot.pixelColor(2 + 6, 2 + 4), QColor(Qt::black)) << "the old box is gone";
  EXPECT_EQ(shot.pixelColor(2 + 10, 2 + h / 2), QColor(Qt::black)) << "so is the old line";
  // The red box covers the last three pixels each way, w - 3 to w - 1, so w - 2 is its middle.
  EXPECT_EQ(shot.pixelColor(2 + w - 2, 2 + h - 2), QColor(255, 0, 0));
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(128, 128, 128)) << "the border stays";
  EXPECT_EQ(shot.pixelColor(1, 1), QColor(64, 64, 64));
  EXPECT_EQ(shot.pixelColor(pic->width() - 1, pic->height() - 1), QColor(Qt::white));
}

// A translucent pixel shows the box's background beneath it, as a picture of any format would.
TEST_F(QtBackendTest, TranslucentPicturePixelsShowTheBackground) {
  backend.SetVisible(kWindow, true);
  auto* pic = dynamic_cast<CanvasWidget*>(W(kPic));
  ASSERT_NE(pic, nullptr);
  W(kLbl)->hide();
  Canvas canvas(pic->width() - 4, pic->height() - 4, kBlack);
  // An alpha of 0x80 is 128 out of 255, so white over black comes to about 128 in each channel.
  // The check allows 1 either way for rounding.
  canvas.SetPixelArgb(3, 3, 0x80FFFFFF);  // half-transparent white over black
  // The red must leave no trace: with an alpha of 0 the colour part counts for nothing.
  canvas.SetPixelArgb(4, 3, 0x00FF0000);  // fully transparent red
  backend.Repaint(kPic, canvas);
  const QImage shot = pic->grab().toImage();
  const QColor half = shot.pixelColor(2 + 3, 2 + 3);
  EXPECT_NEAR(half.red(), 128, 1);
  EXPECT_EQ(half.red(), half.green());
  EXPECT_EQ(shot.pixelColor(2 + 4, 2 + 3), QColor(Qt::black));
}

TEST_F(QtBackendTest, LabelTextIsPlain) {
  // Qt's labels by default guess from the text whether it is markup, and this text would be taken
  // for bold. It must show with its tags as written.
  backend.SetText(kLbl, "<b>42%</b>");
  EXPECT_EQ(As<QLabel>(kLbl)->text(), "<b>42%</b>");
  EXPECT_EQ(As<QLabel>(kLbl)->textFormat(), Qt::PlainText);
}

TEST_F(QtBackendTest, WindowMovesByItsOuterCornerInTwips) {
  backend.MoveWindow(kWindow, 1500, 3000);
  double left, top, width, height;
  backend.WindowRect(kWindow, left, top, width, height);
  // The position is rounded to whole pixels on the way in, so the expected value is made from
  // pixels again: 1500 twips are 100 pixels, and at 15 twips each that gives 1500 back.
  EXPECT_DOUBLE_EQ(left, Px(1500) * backend.TwipsPerPixelX());
  EXPECT_DOUBLE_EQ(top, Py(3000) * backend.TwipsPerPixelY());
  // The outer rectangle includes any frame and title bar, whose size depends on the platform, so
  // the client size is just the lower limit.
  EXPECT_GE(width, Px(3000) * backend.TwipsPerPixelX());
  EXPECT_GE(height, Py(1800) * backend.TwipsPerPixelY());
}

TEST_F(QtBackendTest, TopmostShowsWithoutReplacingTheWindow) {
  QWidget* window = W(kWindow);
  // The window has not been shown yet, so this call has to show it as well as raise it.
  backend.SetTopmost(kWindow);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  // Changing a shown widget's flags the ordinary way in Qt hides it and can make a new native
  // window. An unchanged id shows that this did not happen.
  const WId id = window->winId();
  backend.SetTopmost(kWindow);  // again: nothing re-created
  EXPECT_EQ(window->winId(), id);
  EXPECT_TRUE(window->isVisible());

  // The other case: a window that is already on screen when it is made topmost.
  backend.CreateWindow(2, DemoLayout(), Handles(DemoLayout(), 201));
  backend.SetVisible(2, true);
  const WId shownId = W(2)->winId();
  backend.SetTopmost(2);
  EXPECT_TRUE(W(2)->isVisible()) << "a shown window stays shown";
  EXPECT_EQ(W(2)->winId(), shownId);
  // Asks the native window's flags, as these are what put a window that is already shown on top.
  EXPECT_TRUE(W(2)->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

TEST_F(QtBackendTest, TimerTicksUntilStopped) {
  backend.StartTimer(kTimer, 10);
  ASSERT_TRUE(WaitFor([&] { return events.Saw("timer " + std::to_string(kTimer)); }));
  backend.StopTimer(kTimer);
  // Lets any deletion put off by the stop finish, so that the restart below does not meet remains
  // of the old timer.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The tick already seen must go, or the wait after the restart would succeed at once on the old
  // entry.
  events.log.clear();
  // Restarting a stopped timer works again.
  backend.StartTimer(kTimer, 10);
  ASSERT_TRUE(WaitFor([&] { return events.Saw("timer " + std::to_string(kTimer)); }));
  backend.StopTimer(kTimer);
}

TEST_F(QtBackendTest, MessageBoxShowsTextAndTitleWithOk) {
  QString text, title;
  int buttons = 0;
  // MessageBox does not return until the box is closed, so the answer has to be queued beforehand.
  // It runs from the event loop of the open box.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Without a box the variables stay empty, and the checks at the end fail.
    if (!box) return;
    text = box->text();
    title = box->windowTitle();
    buttons = static_cast<int>(box->buttons().size());
    box->button(QMessageBox::Ok)->click();
  });
  backend.MessageBox("Error while retrieving CPU usage", "Velmora");
  EXPECT_EQ(text, "Error while retrieving CPU usage");
  EXPECT_EQ(title, "Velmora");
  EXPECT_EQ(buttons, 1);
}

// The end of the session closes every open box, nested ones included, and no later box shows.
TEST_F(QtBackendTest, CloseMessageBoxesEndsTheOpenBoxesAndShowsNoMore) {
  bool innerReturned = false;
  // The outer box's loop runs this, which queues the closing and then opens the inner box. The
  // inner box's loop runs the closing, at which point both boxes are open.
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      ASSERT_NE(QApplication::activeModalWidget(), nullptr);
      backend.CloseMessageBoxes();
    });
    backend.MessageBox("inner", "Velmora");
    innerReturned = true;
  });
  backend.MessageBox("outer", "Velmora");
  // Reaching this line means that the outer call returned, and the flag shows that the inner one
  // returned too.
  EXPECT_TRUE(innerReturned);
  bool shown = false;
  // Should a box appear after all, this notes it and closes it, so the test fails instead of
  // waiting for a user.
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = true;
      box->button(QMessageBox::Ok)->click();
    }
  });
  backend.MessageBox("later", "Velmora");
  EXPECT_FALSE(shown);
  // When no box opened, no loop has run the callback queued above. It refers to a local variable,
  // so it is run here while that variable still exists.
  QCoreApplication::processEvents();
}

MenuItem DemoMenu() {
  // The fields are name, caption, check mark and sub-items. A caption of "-" makes a separator,
  // and the name is what PopupMenu returns for a chosen item.
  MenuItem root{"mnufile", "File", false, {}};
  MenuItem show{"MenuShow", "Show", false, {}};
  show.items = {{"MenuShowLarge", "Show Large Bar", false, {}},
                {"MenuGraph", "Show Graph", true, {}}};
  root.items = {show,
                {"line1", "-", false, {}},
                {"MenuSettings", "Settings", false, {}},
                {"line2", "-", false, {}},
                {"menuExit", "Exit", false, {}}};
  return root;
}

// Runs the pop-up menu while `drive` acts on it once it is open.
template <class Drive>
std::string RunMenu(QtBackend& backend, Drive drive) {
  // PopupMenu blocks while the menu is open, so the action is queued first and runs from the
  // menu's own loop. Being called before PopupMenu returns, it may use the test's local variables
  // by reference.
  QTimer::singleShot(0, [drive] {
    WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
    // This passes null when no menu opened in time, so each test's action checks for it.
    drive(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
  });
  return backend.PopupMenu(kWindow, DemoMenu());
}

TEST_F(QtBackendTest, PopupMenuReturnsTheChosenItemsName) {
  QStringList top;
  bool graphChecked = false, largeCheckable = true;
  const std::string chosen = RunMenu(backend, [&](QMenu* menu) {
    if (!menu) return;
    for (QAction* a : menu->actions()) top << (a->isSeparator() ? "-" : a->text());
    QMenu* show = menu->actions().front()->menu();
    if (show) {
      graphChecked = show->actions().at(1)->isChecked();
      largeCheckable = show->actions().at(0)->isCheckable();
    }
    // Clicks the last entry, Exit, where the menu has drawn it, as a user would with the mouse.
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(menu->actions().back()).center());
  });
  EXPECT_EQ(chosen, "menuExit");
  EXPECT_EQ(top, QStringList({"Show", "-", "Settings", "-", "Exit"}));
  EXPECT_TRUE(graphChecked);
  EXPECT_FALSE(largeCheckable) << "unchecked items carry no empty check box";
}

TEST_F(QtBackendTest, PopupMenuDismissedReturnsNothing) {
  const std::string chosen = RunMenu(backend, [](QMenu* menu) {
    if (menu) menu->close();
  });
  EXPECT_EQ(chosen, "");
}

// The notification area: there is none offscreen, but the icon object, its tooltip and its
// picture are still the back end's to keep right.
class TrayTest : public QtBackendTest {
 protected:
  void SetUp() override {
    // The base goes first: it connects the recorder and makes the window with the picture box that
    // the icon records name.
    QtBackendTest::SetUp();
    // Answers that a host for icons is present, since the offscreen platform has none and the
    // tests need the icon handled as if there were one.
    backend.TrayArea().SetHostCheck([] { return true; });
  }
  // Builds the record the program would pass. The tip must be shorter than szTip to leave room for
  // its NUL: "CPU Usage: 37%" fills places 0 to 13 and the NUL goes to 14.
  TrayIconData Record(const Canvas* picture, const std::string& tip) {
    TrayIconData d;
    d.cbSize = 88;
    d.hWnd = kPic;
    d.uID = 1;
    d.uFlags = 7;
    d.uCallbackMessage = 512;
    d.hIcon = picture;
    d.szTip.fill(' ');
    std::copy(tip.begin(), tip.end(), d.szTip.begin());
    d.szTip[tip.size()] = '\0';  // the rest stays blank, as the program writes it
    return d;
  }
  // The pictures are members so that each keeps its address through a test; a record holds a
  // pointer to its picture.
  Canvas green{16, 16, Rgb{0, 255, 0}};
  Canvas red{16, 16, Rgb{255, 0, 0}};
};

TEST_F(TrayTest, TipEndsAtItsFirstNulAndOnlyThePictureOnShowStaysConverted) {
  // Added without a picture, so the icon object exists while the count of conversions is still
  // zero.
  ASSERT_TRUE(backend.NotifyIcon(TrayOp::Add, Record(nullptr, "")));
  ASSERT_NE(backend.Tray(), nullptr);
  EXPECT_EQ(backend.TrayConversions(), 0);

  ASSERT_TRUE(backend.NotifyIcon(TrayOp::Modify, Record(&green, "CPU Usage: 37%")));
  EXPECT_EQ(backend.Tray()->toolTip(), "CPU Usage: 37%");
  EXPECT_FALSE(backend.Tray()->icon().isNull());
  for (int tick = 0; tick < 5; ++tick) {
    backend.NotifyIcon(TrayOp::Modify, Record(&green, "CPU Usage: 38%"));
  }
  EXPECT_EQ(backend.TrayConversions(), 1) << "the same picture is not converted per tick";
  backend.NotifyIcon(TrayOp::Modify, Record(&red, "CPU Usage: 99%"));
  EXPECT_EQ(backend.TrayConversions(), 2);
  // Red replaced green's icon: a picture shown before is made again, never kept for the run.
  backend.NotifyIcon(TrayOp::Modify, Record(&green, "CPU Usage: 5%"));
  EXPECT_EQ(backend.TrayConversions(), 3);
  // The canvas has the same address as before but another content, so recognising a picture by its
  // address alone would fail here.
  green.SetPixel(0, 0, kBlack);  // a picture that changed is converted again
  backend.NotifyIcon(TrayOp::Modify, Record(&green, "CPU Usage: 5%"));
  EXPECT_EQ(backend.TrayConversions(), 4);
  EXPECT_EQ(backend.Tray()->icon().pixmap(16, 16).toImage().pixelColor(0, 0), QColor(Qt::black));
}

TEST_F(TrayTest, RecordIdentifiesTheIcon) {
  EXPECT_FALSE(backend.NotifyIcon(TrayOp::Modify, Record(&green, "x"))) << "nothing added yet";
  ASSERT_TRUE(backend.NotifyIcon(TrayOp::Add, Record(&green, "")));
  EXPECT_FALSE(backend.NotifyIcon(TrayOp::Add, Record(&green, ""))) << "added twice";
  TrayIconData other = Record(&green, "x");
  // Same window but another number: the icon is known by both together, and a record that differs
  // in one must leave it untouched.
  other.uID = 2;
  EXPECT_FALSE(backend.NotifyIcon(TrayOp::Modify, other));
  EXPECT_FALSE(backend.NotifyIcon(TrayOp::Delete, other));
  EXPECT_TRUE(backend.NotifyIcon(TrayOp::Delete, Record(&green, "")));
  EXPECT_EQ(backend.Tray(), nullptr);
  EXPECT_FALSE(backend.NotifyIcon(TrayOp::Delete, Record(&green, ""))) << "already gone";
  EXPECT_TRUE(backend.NotifyIcon(TrayOp::Add, Record(&green, ""))) << "a new add after delete";
}

TEST_F(TrayTest, ActivationArrivesAsTheMouseMessageTimesTwipsPerPixel) {
  ASSERT_TRUE(backend.NotifyIcon(TrayOp::Add, Record(&green, "")));
  const double tpp = backend.TwipsPerPixelX();
  struct Case {
    QSystemTrayIcon::ActivationReason reason;
    int message;
  };
  for (const Case& c : {Case{QSystemTrayIcon::Trigger, 514}, Case{QSystemTrayIcon::Context, 517},
                        Case{QSystemTrayIcon::DoubleClick, 515}}) {
    events.log.clear();
    // There is no host to click on the icon, so the signal it would cause is sent by hand.
    emit backend.Tray()->activated(c.reason);
    // The report goes to the window named in the record, the picture box. At 15 twips per pixel,
    // message 514 arrives as 7710.
    EXPECT_EQ(events.log, std::vector<std::string>{"move " + std::to_string(kPic) + " " +
                                                   std::to_string(std::lround(c.message * tpp))});
  }
}

// Hosts get the picture at every even size from 16 to 64 px, each pixel repeated whole and
// centred, never smoothed or shrunk; a slot smaller than the picture shows its middle.
// The host icon makes its pixmaps only when asked, yet every request, offered size or not,
// square or not, gives exactly what Qt's own engine gives over all the sizes made in advance,
// and so does painting it into a rectangle.
TEST_F(TrayTest, HostIconGivesWhatQtsOwnEngineGivesAtEverySize) {
  for (const Canvas& picture : {IL2(38), IL1(17)}) {
    const QIcon ours = QtTray::HostIcon(picture);
    QIcon standard;
    // The standard of comparison: an ordinary QIcon holding a ready pixmap for each size that ours
    // offers.
    for (const QSize& s : ours.availableSizes()) standard.addPixmap(ours.pixmap(s));
    // Runs past both ends of the offered sizes, 16 and 64. For each width there is a square and a
    // flatter shape, such as 44 x 23.
    for (int w = 1; w <= 80; ++w) {
      for (int h : {w, w / 2 + 1}) {
        const QSize size(w, h);
        EXPECT_EQ(ours.actualSize(size), standard.actualSize(size)) << w << "x" << h;
        EXPECT_EQ(ours.pixmap(size).toImage(), standard.pixmap(size).toImage()) << w << "x" << h;
        QImage a(size, QImage::Format_ARGB32_Premultiplied), b = a;
        a.fill(Qt::white);
        b.fill(Qt::white);
        {
          // The braces end both painters before the images are compared.
          QPainter pa(&a), pb(&b);
          ours.paint(&pa, QRect(QPoint(0, 0), size));
          standard.paint(&pb, QRect(QPoint(0, 0), size));
        }
        EXPECT_EQ(a, b) << "painted at " << w << "x" << h;
      }
    }
    // Equal cache keys mean the very same pixmap, not merely one that looks alike.
    EXPECT_EQ(ours.pixmap(QSize(22, 22)).cacheKey(), ours.pixmap(QSize(22, 22)).cacheKey())
        << "made once per icon";
  }
}

TEST_F(TrayTest, HostIconComesAtEachSizeByWholePixels) {
  Canvas picture(16, 16, Rgb{0, 255, 0});
  picture.SetPixel(0, 0, kBlack);
  const QIcon icon = QtTray::HostIcon(picture);
  QList<QSize> even;
  for (int size = 16; size <= 64; size += 2) even.push_back(QSize(size, size));
  EXPECT_EQ(icon.availableSizes(), even);
  // The factor is how many whole times 16 goes into the slot, and the offset is half of what is
  // left. For 44 that is 2, giving 32 pixels and a margin of 6 on each side.
  struct Case {
    int slot, factor, offset;
  };
  for (const Case& c : {Case{16, 1, 0}, Case{20, 1, 2}, Case{22, 1, 3}, Case{28, 1, 6},
                        Case{32, 2, 0}, Case{44, 2, 6}, Case{48, 3, 0}, Case{64, 4, 0}}) {
    const QImage image = icon.pixmap(QSize(c.slot, c.slot)).toImage();
    ASSERT_EQ(image.size(), QSize(c.slot, c.slot)) << c.slot;
    // For slot 44 the black pixel covers 6 to 7 both ways, so pixel 8, 8 must already be green.
    const int last = c.offset + c.factor - 1;  // the black pixel's far corner
    EXPECT_EQ(image.pixelColor(c.offset, c.offset), QColor(Qt::black)) << c.slot;
    EXPECT_EQ(image.pixelColor(last, last), QColor(Qt::black)) << c.slot;
    EXPECT_EQ(image.pixelColor(last + 1, last + 1), QColor(0, 255, 0)) << c.slot;
    // The margin around a centred picture must be transparent, so that the panel shows through.
    if (c.offset > 0) {
      EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << c.slot;
    }
  }
  // The gauge, 20 px, at 16 and 18: its middle, one to one.
  Canvas gauge(20, 20, Rgb{0, 0, 0});
  gauge.SetPixel(2, 2, Rgb{255, 0, 0});
  gauge.SetPixel(1, 1, Rgb{0, 0, 255});
  const QIcon colour = QtTray::HostIcon(gauge);
  EXPECT_EQ(colour.availableSizes(), even);
  const QImage at16 = colour.pixmap(QSize(16, 16)).toImage();
  ASSERT_EQ(at16.size(), QSize(16, 16));
  EXPECT_EQ(at16.pixelColor(0, 0), QColor(255, 0, 0));
  const QImage at18 = colour.pixmap(QSize(18, 18)).toImage();
  EXPECT_EQ(at18.pixelColor(0, 0), QColor(0, 0, 255));
  EXPECT_EQ(at18.pixelColor(1, 1), QColor(255, 0, 0));
}

// A host that draws only the largest picture offered, scaled to its slot (xapp's watcher, on
// Cinnamon: 24 px; xfce4-panel: 22 px), is offered nothing larger than that slot, so it draws
// the slot's own picture; another host, appearing later, gets every size again. Qt adds a
// 64 px picture where none between 23 and 64 px is offered: that one is the slot's too.
TEST_F(TrayTest, HostThatTakesTheLargestGetsNoneAboveItsSlot) {
  int largest = 24;
  // The check reads the variable by reference, so assigning to it later plays a host with another
  // slot size.
  backend.TrayArea().SetLargestCheck([&] { return largest; });
  ASSERT_TRUE(backend.NotifyIcon(TrayOp::Add, Record(&green, "")));
  QList<QSize> upTo24;
  for (int size = 16; size <= 24; size += 2) upTo24.push_back(QSize(size, size));
  EXPECT_EQ(backend.Tray()->icon().availableSizes(), upTo24);
  const QImage largestImage = backend.Tray()->icon().pixmap(QSize(24, 24)).toImage();
  // In 24 pixels a 16 pixel picture has a margin of 4: pixel 3 is still empty and pixel 4 is the
  // picture's first.
  EXPECT_EQ(largestImage.pixelColor(3, 3).alpha(), 0) << "the 16 px picture centred, not scaled";
  EXPECT_EQ(largestImage.pixelColor(4, 4), QColor(0, 255, 0));

  largest = 22;
  QSystemTrayIcon* first = backend.Tray();
  // The new limit takes effect through a fresh icon object, which comes some time after this call;
  // hence the wait for a different pointer.
  backend.TrayArea().HostMaybeChanged(true);
  ASSERT_TRUE(WaitFor([&] { return backend.Tray() != first; })) << "a new host, a new icon";
  EXPECT_EQ(backend.Tray()->icon().availableSizes().back(), QSize(22, 22));
  EXPECT_EQ(backend.Tray()->icon().pixmap(QSize(64, 64)).size(), QSize(22, 22))
      << "what Qt adds is no larger than the slot";

  // The largest size of all stands for a host without a limit, and all 25 even sizes from 16 to 64
  // are offered again.
  largest = QtTray::kLargestIcon;
  first = backend.Tray();
  backend.TrayArea().HostMaybeChanged(true);
  ASSERT_TRUE(WaitFor([&] { return backend.Tray() != first; }));
  EXPECT_EQ(backend.Tray()->icon().availableSizes().size(), 25);
  EXPECT_EQ(backend.Tray()->icon().availableSizes().back(), QSize(64, 64));
}

// Which hosts take only the largest picture, told from the watcher's process: xapp's watcher
// (at Qt's scale, as Cinnamon scales with the screen), xfce4-panel's notification area in its
// own process or built into the panel (at GTK's whole scale, which Qt does not follow); every
// other host picks its size itself.
TEST(HostSlotTest, LargestPictureFollowsTheWatchersProcess) {
  // The watcher's command line, one argument to an entry. The program is just a general wrapper,
  // so it is the plugin's file name in the second entry that gives the panel away.
  const QList<QByteArray> xfce = {"/usr/lib/x86_64-linux-gnu/xfce4/panel/wrapper-2.0",
                                  "/usr/lib/x86_64-linux-gnu/xfce4/panel/plugins/libsystray.so",
                                  "12",
                                  "4194311",
                                  "systray",
                                  "Status Tray Plugin"};
  struct Case {
    const char* what;
    QtTray::WatcherFacts watcher;
    qreal dpr;
    int largest;
  };
  // The facts are, in order, whether it is xapp's watcher, its command line and its GDK_SCALE. For
  // xapp at 150% the result is 24 x 2 = 48, not 36, as the scale counts in whole steps. For
  // xfce4-panel only GDK_SCALE matters: "2" gives 44, while "1.5" counts as 1 and gives 22.
  const Case cases[] = {
      {"xapp's watcher", {true, {}, {}}, 1.0, 24},
      {"xapp's watcher at 150%", {true, {}, {}}, 1.5, 48},
      {"xfce4-panel's notification area", {false, xfce, {}}, 1.0, 22},
      {"xfce4-panel, Qt at 150%, GTK unscaled", {false, xfce, {}}, 1.5, 22},
      {"xfce4-panel, GDK_SCALE=2", {false, xfce, "2"}, 1.0, 44},
      {"xfce4-panel, GDK_SCALE not a whole number", {false, xfce, "1.5"}, 1.0, 22},
      {"xfce4-panel's own process", {false, {"xfce4-panel"}, {}}, 1.0, 22},
      {"lxqt-panel", {false, {"lxqt-panel"}, {}}, 1.0, QtTray::kLargestIcon},
      {"a plugin whose name only ends alike",
       {false, {"/opt/libnosystray.so"}, {}},
       1.0,
       QtTray::kLargestIcon},
      {"no watcher process known", {}, 2.0, QtTray::kLargestIcon},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QtTray::LargestForHost(c.watcher, c.dpr), c.largest) << c.what;
  }
}

// A host that draws the menu itself: the exported copy follows the tree, and choosing there
// reaches the program as a button release whose pop-up returns that item without showing one.
TEST_F(TrayTest, ChoiceInTheExportedMenuComesBackThroughThePopup) {
  // Plays the program: it answers the icon's mouse message by opening its pop-up menu and notes
  // what that returns.
  struct Chooser : BackendEvents {
    QtBackend* backend = nullptr;
    std::vector<std::string> popups;
    void OnTimer(int) override {}
    void OnClick(int) override {}
    void OnCloseRequest(int) override {}
    void OnActivate(int) override {}
    void OnMouseMove(int, double) override {
      // The menu passed is empty, so a name that comes back can only be the choice made in the
      // exported menu.
      popups.push_back(backend->PopupMenu(kWindow, MenuItem{}));
    }
  } chooser;
  chooser.backend = &backend;
  backend.SetEvents(&chooser);
  ASSERT_TRUE(backend.NotifyIcon(TrayOp::Add, Record(&green, "")));
  MenuItem menu{"mnufile", "File", false, {}};
  // The fifth field marks an item as one of a group, which gives it a check mark that can be on or
  // off. Exit leaves it out and so gets none.
  menu.items.push_back(MenuItem{"MenuShow",
                                "Show",
                                false,
                                {MenuItem{"MenuShowLarge", "Show Large Bar", false, {}, true},
                                 MenuItem{"MenuGraph", "Show Graph", true, {}, true}}});
  menu.items.push_back(MenuItem{"line2", "-", false, {}});
  menu.items.push_back(MenuItem{"menuExit", "Exit", false, {}});
  backend.SetTrayMenu(kWindow, menu);
  QMenu* exported = backend.Tray()->contextMenu();
  ASSERT_NE(exported, nullptr);
  ASSERT_EQ(exported->actions().size(), 3);
  // This pointer is used again after the second SetTrayMenu, which works because a change of marks
  // alone updates the existing menu and does not build a new one.
  QMenu* show = exported->actions().front()->menu();
  ASSERT_NE(show, nullptr);
  EXPECT_TRUE(show->actions().at(1)->isChecked());
  EXPECT_TRUE(show->actions().at(0)->isCheckable()) << "a group's item has a state, marked or not";
  EXPECT_FALSE(exported->actions().at(2)->isCheckable()) << "Exit shows no empty box";

  menu.items[0].items[1].checked = false;
  menu.items[0].items[0].checked = true;
  backend.SetTrayMenu(kWindow, menu);
  EXPECT_TRUE(show->actions().at(0)->isChecked()) << "check marks kept in step in place";
  EXPECT_FALSE(show->actions().at(1)->isChecked());
  EXPECT_TRUE(show->actions().at(1)->isCheckable());

  // Triggering the action is what a host's choice amounts to. It calls OnMouseMove on the chooser,
  // whose PopupMenu then returns the item's name.
  show->actions().at(1)->trigger();
  EXPECT_EQ(chooser.popups, std::vector<std::string>{"MenuGraph"});
  EXPECT_EQ(backend.TrayArea().TakeChoice(), "") << "a choice is answered once";
  // The chooser is a local of this test while the back end lives on until the fixture is
  // destroyed, so the recorder is put back before the chooser goes away.
  backend.SetEvents(&events);
}

}  // namespace
}  // namespace vel::test
