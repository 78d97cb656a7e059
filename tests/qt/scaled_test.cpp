// The Qt back end on a screen whose scale is not whole (run with QT_SCALE_FACTOR=1.5): a picture
// held at the screen's resolution reaches the screen pixel for pixel and fills its box, and a
// design picture is never resampled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <cmath>
#include <vector>

#include "meters/md_misc.h"
#include "resources/meter_layouts.h"
#include "tests/support/event_recorder.h"
#include "toolkit/qt/qt_backend.h"
#include "toolkit/qt/qt_widgets.h"

namespace vel::test {
namespace {

using namespace vel::qt;

class ScaledScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    dpr = QGuiApplication::primaryScreen()->devicePixelRatio();
    if (dpr == std::floor(dpr)) GTEST_SKIP() << "needs a scale that is not whole";
    backend.SetEvents(&events);
  }
  // A screenshot of the widget in device pixels.
  static QImage Shot(QWidget* w) {
    QImage shot = w->grab().toImage();
    EXPECT_EQ(shot.width(), std::lround(w->width() * w->devicePixelRatioF()));
    return shot;
  }

  double dpr = 1;
  QtBackend backend;
  EventRecorder events;
};

TEST_F(ScaledScreen, TheBigBarFillsItsBoxPixelForPixel) {
  EXPECT_DOUBLE_EQ(backend.PictureScale(), dpr);
  const FormLayout layout = BigBarLayout();
  std::vector<int> handles;
  for (std::size_t i = 0; i < layout.controls.size(); ++i)
    handles.push_back(100 + static_cast<int>(i));
  backend.CreateWindow(1, layout, handles);
  int pic = 0;
  for (std::size_t i = 0; i < layout.controls.size(); ++i) {
    if (layout.controls[i].name == "picUsage") pic = handles[i];
    if (layout.controls[i].kind == ControlKind::Label) backend.Widget(handles[i])->hide();
  }
  backend.SetVisible(1, true);
  auto* box = dynamic_cast<CanvasWidget*>(backend.Widget(pic));
  ASSERT_NE(box, nullptr);
  // The surface the runtime makes for this box: 62 x 333 pixels of 96 DPI at the screen's scale.
  Canvas bar = Canvas::AtScale(62, 333, backend.PictureScale());
  DrawBigBar(50, bar);
  backend.Repaint(pic, bar);
  const QImage shot = Shot(box);
  const int border = static_cast<int>(std::lround(2 * dpr));
  // The picture's raster is the box's inner area, to a device pixel.
  EXPECT_NEAR(shot.width() - 2 * border, bar.Width(), 1);
  EXPECT_NEAR(shot.height() - 2 * border, bar.Height(), 1);
  const int ox = border + std::max(0, (shot.width() - 2 * border - bar.Width()) / 2);
  const int oy = border + std::max(0, (shot.height() - 2 * border - bar.Height()) / 2);
  int mismatched = 0;
  for (int y = 0; y < bar.Height(); ++y) {
    for (int x = 0; x < bar.Width(); ++x) {
      const Rgb p = bar.Pixel(x, y);
      if (shot.pixelColor(ox + x, oy + y) != QColor(p.r, p.g, p.b)) ++mismatched;
    }
  }
  EXPECT_EQ(mismatched, 0) << "every device pixel as drawn, none blended or repeated";
}

TEST_F(ScaledScreen, ADesignPictureIsRepeatedWholeNeverSmoothed) {
  // A checkerboard: any resampling would blend its neighbours.
  Canvas checker(16, 16, kBlack);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if ((x + y) % 2) checker.SetPixel(x, y, kWhite);
  FormLayout layout;
  layout.name = "Previews";
  layout.clientWidth = 1500;
  layout.clientHeight = 600;
  ControlLayout image = PlaceControl("Image1", ControlKind::Image, "", 120, 120, 240, 240);
  image.picture = &checker;
  layout.controls.push_back(image);
  backend.CreateWindow(1, layout, {101});
  backend.SetVisible(1, true);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "from the layout" : "repainted");
    if (pass == 1) backend.Repaint(101, checker);
    auto* label = qobject_cast<QLabel*>(backend.Widget(101));
    ASSERT_NE(label, nullptr);
    const QImage shot = Shot(label);
    // 16 x 16 device pixels at the top-left, each exactly as in the picture.
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const QColor want = (x + y) % 2 ? QColor(Qt::white) : QColor(Qt::black);
        ASSERT_EQ(shot.pixelColor(x, y), want) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace vel::test
