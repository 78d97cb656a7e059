// The bars and the graph held at a screen's own resolution. At a scale that is not whole they
// keep the 96-DPI geometry on whole device pixels and fill their picture as at 100%; at a whole
// scale they are the 96-DPI picture with every pixel repeated; at 100% nothing changes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "meters/md_misc.h"
#include "toolkit/picture_scaling.h"

namespace vel::test {
namespace {

// The inner areas of the meters' pictures in 96-DPI pixels.
constexpr int kBarW = 62, kBigBarH = 333, kLittleBarH = 61;
constexpr int kGraphW = 237, kGraphH = 61;

Canvas Graph(double scale) {
  Canvas c = Canvas::AtScale(kGraphW, kGraphH, scale);
  c.ScaleUser(100, 100);
  return c;
}

// Where a 96-DPI pixel edge lands: scaled and rounded to a whole device pixel.
int Edge(double scale, int v) {
  return static_cast<int>(std::floor(v * scale + 0.5));
}

bool IsWhite(const Canvas& c, int x, int y) {
  return c.Pixel(x, y) == kWhite;
}

// A history with every kind of step: flat, rising, falling, both edges.
UsageHistory Varied() {
  UsageHistory h;
  for (int i = 0; i < UsageHistory::kSize; ++i) h[i] = (i * 37) % 101;
  h[10] = 0;
  h[11] = 100;
  h[12] = 0;
  return h;
}

class ScaledDrawing : public ::testing::TestWithParam<double> {};

TEST_P(ScaledDrawing, BarSegmentsLandOnWholeDevicePixelsAndFillThePicture) {
  const double s = GetParam();
  for (const bool big : {true, false}) {
    SCOPED_TRACE(big ? "big bar" : "little bar");
    const int segments = big ? 100 : 11;
    const int h = big ? kBigBarH : kLittleBarH;
    Canvas bar = Canvas::AtScale(kBarW, h, s);
    ASSERT_EQ(bar.Width(), std::lround(kBarW * s));
    ASSERT_EQ(bar.Height(), std::lround(h * s));
    if (big) {
      DrawBigBar(55, bar);
    } else {
      DrawLittleBar(55, bar);
    }
    const int left = Edge(s, 5), right = Edge(s, 56);  // columns 5 to 55, half-open here
    long painted = 0;
    for (int i = 0; i < segments; ++i) {
      const bool lit = i >= segments - (big ? 55 : 6);
      const Rgb colour = lit ? kSegmentLit : kSegmentUnlit;
      const int top = Edge(s, 3 * i + 5), bottom = Edge(s, 3 * i + 7);
      for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
          ASSERT_EQ(bar.Pixel(x, y), colour) << "segment " << i << " at " << x << "," << y;
        }
        // Sharp sides: the device pixel beside the segment is background.
        ASSERT_EQ(bar.Pixel(left - 1, y), kBlack) << "segment " << i;
        ASSERT_EQ(bar.Pixel(right, y), kBlack) << "segment " << i;
      }
      // Neighbouring segments never touch: the row between them keeps at least one device row.
      ASSERT_EQ(bar.Pixel((left + right) / 2, bottom), kBlack) << "gap below segment " << i;
      painted += static_cast<long>(right - left) * (bottom - top);
    }
    // Nothing else is drawn, and only the segments' own colours appear.
    long drawn = 0;
    for (int y = 0; y < bar.Height(); ++y) {
      for (int x = 0; x < bar.Width(); ++x) {
        const Rgb p = bar.Pixel(x, y);
        if (p == kBlack) continue;
        ASSERT_TRUE(p == kSegmentLit || p == kSegmentUnlit) << x << "," << y;
        ++drawn;
      }
    }
    EXPECT_EQ(drawn, painted);
    // The bar covers as much of its picture as at 100%, within the rounding of its edges.
    const double atOne = 51.0 * 2 * segments / (kBarW * h);
    EXPECT_NEAR(static_cast<double>(drawn) / (bar.Width() * bar.Height()), atOne, 0.02 * atOne);
  }
}

TEST_P(ScaledDrawing, GraphSpansTheWholeRasterWithFullThicknessAtBothEdges) {
  const double s = GetParam();
  const int pen = std::max(1, static_cast<int>(std::lround(s)));
  for (const int reading : {100, 50, 0}) {
    SCOPED_TRACE(reading);
    UsageHistory history;
    Canvas graph = Graph(s);
    for (int n = 0; n < UsageHistory::kSize; ++n) DrawGraph(reading, graph, history);
    // A flat line from the left edge to the newest point, 99 units of 100 across.
    const int end = static_cast<int>(std::floor(99.0 * graph.Width() / 100));
    std::vector<int> rows;
    for (int y = 0; y < graph.Height(); ++y)
      if (IsWhite(graph, end / 2, y)) rows.push_back(y);
    ASSERT_EQ(static_cast<int>(rows.size()), s == std::floor(s) ? static_cast<int>(s) : pen);
    for (int x = 0; x < end - pen; ++x) {
      for (int y : rows) ASSERT_TRUE(IsWhite(graph, x, y)) << x << "," << y;
    }
    for (int x = end + pen; x < graph.Width(); ++x) ASSERT_FALSE(IsWhite(graph, x, rows[0])) << x;
    if (reading == 100) {
      EXPECT_EQ(rows.front(), 0);
    }
    if (reading == 0) {
      EXPECT_EQ(rows.back(), graph.Height() - 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledDrawing, ::testing::Values(1.25, 1.5, 1.75, 2.0, 3.0));

TEST(ScaledDrawing, WholeScalesAreThePictureOf96DpiRepeated) {
  for (const int k : {2, 3}) {
    SCOPED_TRACE(k);
    Canvas big(kBarW, kBigBarH), bigScaled = Canvas::AtScale(kBarW, kBigBarH, k);
    DrawBigBar(37, big);
    DrawBigBar(37, bigScaled);
    EXPECT_EQ(bigScaled.Argb(), RepeatPixels(big, k).Argb());

    Canvas little(kBarW, kLittleBarH), littleScaled = Canvas::AtScale(kBarW, kLittleBarH, k);
    DrawLittleBar(64, little);
    DrawLittleBar(64, littleScaled);
    EXPECT_EQ(littleScaled.Argb(), RepeatPixels(little, k).Argb());

    Canvas graph = Graph(1), graphScaled = Graph(k);
    PaintGraph(Varied(), graph);
    PaintGraph(Varied(), graphScaled);
    EXPECT_EQ(graphScaled.Argb(), RepeatPixels(graph, k).Argb());
  }
}

TEST(ScaledDrawing, AtOneHundredPercentEveryPixelIsAsBefore) {
  Canvas big(kBarW, kBigBarH), bigAtOne = Canvas::AtScale(kBarW, kBigBarH, 1);
  DrawBigBar(81, big);
  DrawBigBar(81, bigAtOne);
  EXPECT_EQ(bigAtOne.Argb(), big.Argb());
  Canvas graph = Graph(1);
  Canvas plain(kGraphW, kGraphH);
  plain.ScaleUser(100, 100);
  PaintGraph(Varied(), graph);
  PaintGraph(Varied(), plain);
  EXPECT_EQ(graph.Argb(), plain.Argb());
}

}  // namespace
}  // namespace vel::test
