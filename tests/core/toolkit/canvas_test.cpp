/*
 * Checks how a canvas stores, clips, scales and versions its drawing, using small pictures whose
 * pixels can be listed by hand. The line, box and scale tests draw, then pass the canvas to Drawn,
 * which turns it into a set of coordinates, so a stray pixel fails the comparison just as a
 * missing one does. Lines and boxes in plain pixels run from tables of cases; further tests draw
 * under a user scale, where coordinates are mapped to pixels first. A drawing colour has to differ
 * from the canvas background, or Drawn does not see it.
 */
#include "toolkit/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vel::test {
namespace {

constexpr Rgb kRed{255, 0, 0};

using Points = std::set<std::pair<int, int>>;

// Every pixel that is not the background.
Points Drawn(const Canvas& c) {
  Points out;
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      if (!(c.Pixel(x, y) == c.Background())) out.insert({x, y});
    }
  }
  return out;
}

TEST(Canvas, StartsOpaqueInItsBackground) {
  Canvas c(4, 3, Rgb{10, 20, 30});
  EXPECT_EQ(c.Width(), 4);
  EXPECT_EQ(c.Height(), 3);
  // The word holds alpha, red, green and blue from the top byte down: 10, 20, 30 are 0A, 14, 1E
  // under a full alpha of FF. (3, 2) is the last pixel of a 4 x 3 picture, so the fill is checked
  // at its far corner.
  EXPECT_EQ(c.PixelArgb(3, 2), 0xFF0A141Eu);
  EXPECT_TRUE(c.Opaque(0, 0));
  EXPECT_EQ(c.Pixel(0, 0), (Rgb{10, 20, 30}));
  // Outside the picture there is nothing, rather than a fault.
  EXPECT_EQ(c.PixelArgb(-1, 0), 0u);
  EXPECT_EQ(c.PixelArgb(4, 0), 0u);
  EXPECT_FALSE(c.Opaque(0, 3));
}

// A row set at once leaves exactly the pixels that setting them one by one would, clipping
// included.
TEST(Canvas, ARowSetsWhatItsPixelsWouldOneByOne) {
  // Clipping on the left must skip source values too: with x = -2 and 4 values, pixels 0 and 1
  // take row[2] and row[3]. The longest case reads 9 values, the full length of row, so a larger
  // count needs a longer row.
  const struct {
    const char* name;
    int x, y, count;
  } cases[] = {
      {"inside", 1, 2, 3},
      {"over the left edge", -2, 1, 4},
      {"over the right edge", 4, 0, 5},
      {"wider than the canvas", -1, 3, 9},
      {"above", 0, -1, 6},
      {"below", 0, 4, 6},
      {"past the right edge", 6, 1, 2},
      {"nothing", 2, 2, 0},
  };
  const std::vector<std::uint32_t> row = {0x11223344, 0x80FF0000, 0x00000000,
                                          0xFF00FF00, 0xFFFFFFFF, 0x01020304,
                                          0xA0B0C0D0, 0xFF0000FF, 0x7F7F7F7F};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas whole(6, 4, Rgb{9, 9, 9}), single(6, 4, Rgb{9, 9, 9});
    // The version must grow in each case, even for a count of 0 or a row wholly outside, where no
    // pixel changes.
    const auto before = whole.Version();
    whole.SetRowArgb(c.x, c.y, row.data(), c.count);
    for (int i = 0; i < c.count; ++i) single.SetPixelArgb(c.x + i, c.y, row[i]);
    EXPECT_EQ(whole.Argb(), single.Argb());
    EXPECT_GT(whole.Version(), before) << "a change a back end must not miss";
  }
}

TEST(Canvas, NegativeSizeIsAnEmptyPicture) {
  Canvas c(-4, 10);
  EXPECT_EQ(c.Width(), 0);
  EXPECT_TRUE(c.Argb().empty());
  c.Box(0, 0, 5, 5, kWhite);  // nothing to draw on, and no fault
  c.Line(0, 0, 5, 5, kWhite);
}

TEST(Canvas, OnlySetPixelArgbCarriesTransparency) {
  Canvas c(2, 1);
  // The colour bits are white but alpha is 0, so the pixel is not opaque; SetPixel takes an Rgb
  // and leaves its pixel opaque.
  c.SetPixelArgb(0, 0, 0x00FFFFFF);
  c.SetPixel(1, 0, kWhite);
  EXPECT_FALSE(c.Opaque(0, 0));
  EXPECT_TRUE(c.Opaque(1, 0));
  c.SetPixel(5, 5, kWhite);  // clipped
}

TEST(Canvas, ClearUsesTheCurrentBackground) {
  Canvas c(3, 3);
  c.Box(0, 0, 2, 2, kRed);
  // Set after the box is drawn, so Clear has to use this colour rather than the one from
  // construction, and has to cover the red pixels as well.
  c.SetBackground(Rgb{1, 2, 3});
  c.Clear();
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(c.Pixel(x, y), (Rgb{1, 2, 3}));
  }
}

TEST(Canvas, VersionGrowsWithEveryDrawingCallOnly) {
  Canvas c(5, 5);
  // Reading a pixel and changing the scale alter no pixels, so they must leave the version alone.
  // Each drawing call below is compared with a version taken just before it.
  const auto v0 = c.Version();
  c.Pixel(1, 1);
  c.ScaleUser(10, 10);
  c.ScalePixels();
  EXPECT_EQ(c.Version(), v0);
  c.Clear();
  EXPECT_GT(c.Version(), v0);
  const auto v1 = c.Version();
  c.Line(0, 0, 3, 0, kWhite);
  EXPECT_GT(c.Version(), v1);
  const auto v2 = c.Version();
  c.Box(0, 0, 1, 1, kWhite);
  EXPECT_GT(c.Version(), v2);
  const auto v3 = c.Version();
  c.SetPixel(2, 2, kWhite);
  EXPECT_GT(c.Version(), v3);
}

struct LineCase {
  std::string name;
  double x1, y1, x2, y2;
  Points expected;
};
// GoogleTest picks this overload for its messages, so a failing case is shown by name instead of
// as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

class CanvasLine : public ::testing::TestWithParam<LineCase> {};

// In ShallowSlope, (0, 0)-(6, 2), y is x / 3 rounded to the nearest row: x = 1 gives 0.33 and row
// 0, x = 2 gives 0.67 and row 1, x = 5 gives 1.67 and row 2. The walk stops before (6, 2).
TEST_P(CanvasLine, DrawsBresenhamWithoutTheEndPoint) {
  const LineCase& p = GetParam();
  Canvas c(10, 10);
  c.Line(p.x1, p.y1, p.x2, p.y2, kWhite);
  EXPECT_EQ(Drawn(c), p.expected);
}

// The case names become part of the test names, so they must be unique and free of spaces. An end
// such as 1e12 does not fit a 32-bit int, so it cannot simply be converted before clipping.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasLine,
    ::testing::Values(
        LineCase{"Horizontal", 0, 0, 5, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        LineCase{"Vertical", 2, 1, 2, 4, {{2, 1}, {2, 2}, {2, 3}}},
        LineCase{"Diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        LineCase{"Backwards", 3, 3, 0, 0, {{3, 3}, {2, 2}, {1, 1}}},
        LineCase{"ShallowSlope", 0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
        LineCase{"SteepSlope", 0, 0, 2, 6, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}}},
        LineCase{"ZeroLengthDrawsNothing", 4, 4, 4, 4, {}},
        LineCase{"FractionsAreFloored", 0.9, 1.99, 3.5, 1.2, {{0, 1}, {1, 1}, {2, 1}}},
        LineCase{"ClippedAtTheLeft", 2, 5, -3, 5, {{2, 5}, {1, 5}, {0, 5}}},
        LineCase{"ClippedAtTheRight", 7, 0, 20, 0, {{7, 0}, {8, 0}, {9, 0}}},
        LineCase{"EntirelyOutside", -5, -5, -1, -1, {}},
        LineCase{"NotANumberDrawsNothing", 0, 0, std::nan(""), 3, {}},
        LineCase{"FarOffTheScaleStillShowsItsPart",
                 0,
                 5,
                 1e12,
                 5,
                 {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}}},
        LineCase{"FarOffDiagonalCrossesExactly",
                 -1e9,
                 -1e9,
                 1e9,
                 1e9,
                 {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}}),
    [](const auto& info) { return info.param.name; });

TEST(CanvasUserScale, MapsUnitsAcrossTheWholePictureWithFloor) {
  // 97 pixels for 100 units: unit 50 is pixel floor(48.5) = 48.
  Canvas c(97, 10);
  c.ScaleUser(100, 100);
  EXPECT_TRUE(c.UserScale());
  c.Box(50, 0, 50, 0, kWhite);
  EXPECT_EQ(Drawn(c), (Points{{48, 0}}));
}

TEST(CanvasUserScale, LineEndsAreMappedBeforeTheWalk) {
  // 200 x 100 pixels for 100 x 100 units: (0, 50)-(10, 50) is pixels (0, 50)-(20, 50).
  Canvas c(200, 100);
  c.ScaleUser(100, 100);
  // The 20 neighbouring pixels show the order: walking in units and mapping afterwards would set
  // just the 10 even columns.
  c.Line(0, 50, 10, 50, kWhite);
  Points expected;
  for (int x = 0; x < 20; ++x) expected.insert({x, 50});
  EXPECT_EQ(Drawn(c), expected);
}

TEST(CanvasUserScale, TheFarEdgeIsTheLastPixel) {
  // y = 100 of 100 units is the last row (a bare floor would put it one row below the picture
  // and a graph at 0% would show nothing); beyond the edge is still clipped.
  Canvas c(20, 10);
  c.ScaleUser(100, 100);
  // y = 100 maps to 10, one past the last row, and is pulled back to 9. The end x = 50 maps to 10
  // and is left out, so columns 0 to 9 remain.
  c.Line(0, 100, 50, 100, kWhite);
  Points bottom;
  for (int x = 0; x < 10; ++x) bottom.insert({x, 9});
  EXPECT_EQ(Drawn(c), bottom);
  Canvas d(20, 10);
  d.ScaleUser(100, 100);
  d.Line(0, 101, 50, 101, kWhite);
  d.Box(100, 0, 100, 0, kWhite);  // the far corner of x as well
  EXPECT_EQ(Drawn(d), (Points{{19, 0}}));
}

TEST(CanvasUserScale, ZeroSpanIsRefusedAndPixelsComeBack) {
  Canvas c(10, 10);
  c.ScaleUser(0, 100);
  EXPECT_FALSE(c.UserScale());
  c.ScaleUser(5, 5);
  c.ScalePixels();
  EXPECT_FALSE(c.UserScale());
  // Were the 5 x 5 scale still in force, unit 1 would land on pixel 2 instead of 1.
  c.Box(1, 1, 1, 1, kWhite);
  EXPECT_EQ(Drawn(c), (Points{{1, 1}}));
}

struct BoxCase {
  std::string name;
  double x1, y1, x2, y2;
  int left, top, right, bottom;  // expected filled pixels, inclusive; right < left: none
};
void PrintTo(const BoxCase& c, std::ostream* os) {
  *os << c.name;
}

class CanvasBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(CanvasBox, FillsBothCornersIncluded) {
  const BoxCase& p = GetParam();
  Canvas c(10, 10);
  c.Box(p.x1, p.y1, p.x2, p.y2, kRed);
  Points expected;
  // Both bounds are inclusive, so the Outside case, with right = -1 and left = 0, yields an empty
  // set.
  for (int y = p.top; y <= p.bottom; ++y) {
    for (int x = p.left; x <= p.right; ++x) expected.insert({x, y});
  }
  EXPECT_EQ(Drawn(c), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasBox,
                         ::testing::Values(BoxCase{"Plain", 1, 2, 3, 4, 1, 2, 3, 4},
                                           BoxCase{"CornersReversed", 3, 4, 1, 2, 1, 2, 3, 4},
                                           BoxCase{"OnePixel", 5, 5, 5, 5, 5, 5, 5, 5},
                                           BoxCase{"ClippedTopLeft", -5, -5, 1, 2, 0, 0, 1, 2},
                                           BoxCase{"ClippedBottomRight", 8, 8, 40, 40, 8, 8, 9, 9},
                                           BoxCase{"Outside", 20, 20, 30, 30, 0, 0, -1, -1},
                                           BoxCase{"Huge", -1e15, -1e15, 1e15, 1e15, 0, 0, 9, 9}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vel::test
