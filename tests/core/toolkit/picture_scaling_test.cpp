// Pictures shown bigger by whole-pixel repetition: each screen pixel is one picture pixel,
// never a blend, and nothing is shrunk.
#include "toolkit/picture_scaling.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vel::test {
namespace {

// Every pixel a colour of its own, so a pixel from the wrong place shows.
Canvas Distinct(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      c.SetPixel(x, y, Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 77});
    }
  }
  return c;
}

// Checks every pixel of out against the picture placed with factor at (left, top); pixels not
// covered must be transparent.
void ExpectPlaced(const Canvas& picture, const Canvas& out, int factor, int left, int top) {
  for (int y = 0; y < out.Height(); ++y) {
    for (int x = 0; x < out.Width(); ++x) {
      const int px = x - left, py = y - top;
      const bool inside =
          px >= 0 && py >= 0 && px < picture.Width() * factor && py < picture.Height() * factor;
      const std::uint32_t expected =
          inside ? picture.PixelArgb(px / factor, py / factor) : std::uint32_t{0};
      ASSERT_EQ(out.PixelArgb(x, y), expected) << "at " << x << "," << y;
    }
  }
}

TEST(RepeatPixels, EachPixelBecomesASquare) {
  const Canvas picture = Distinct(3, 2);
  for (int factor : {1, 2, 3, 8}) {
    SCOPED_TRACE(factor);
    const Canvas out = RepeatPixels(picture, factor);
    ASSERT_EQ(out.Width(), 3 * factor);
    ASSERT_EQ(out.Height(), 2 * factor);
    ExpectPlaced(picture, out, factor, 0, 0);
  }
  EXPECT_EQ(RepeatPixels(picture, 0).Width(), 3);  // never below one
}

TEST(IconForSlot, RepeatsByTheLargestWholeFactorAndCentres) {
  struct Case {
    int picture;  // square, like the tray pictures
    int slot;
    int factor;
    int offset;
  };
  const Case cases[] = {
      {16, 16, 1, 0},
      {16, 20, 1, 2},
      {16, 24, 1, 4},
      {16, 32, 2, 0},
      {16, 40, 2, 4},
      {16, 48, 3, 0},
      {20, 20, 1, 0},
      {20, 24, 1, 2},
      {20, 32, 1, 6},
      {20, 40, 2, 0},
      {20, 48, 2, 4},
      {32, 256, 8, 0},
      // Larger than the slot: not shrunk; the middle shows, the odd pixel cut on the right.
      {20, 16, 1, -2},
      {21, 16, 1, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture << " in " << c.slot);
    const Canvas picture = Distinct(c.picture, c.picture);
    const Canvas icon = IconForSlot(picture, c.slot);
    ASSERT_EQ(icon.Width(), c.slot);
    ASSERT_EQ(icon.Height(), c.slot);
    ExpectPlaced(picture, icon, c.factor, c.offset, c.offset);
  }
}

TEST(IconForSlot, KeepsTransparencyAndCopesWithNothing) {
  Canvas picture(2, 2);
  picture.SetPixelArgb(1, 1, 0);
  const Canvas icon = IconForSlot(picture, 4);
  EXPECT_FALSE(icon.Opaque(2, 2));
  EXPECT_TRUE(icon.Opaque(0, 0));
  const Canvas empty = IconForSlot(Canvas(), 16);
  EXPECT_EQ(empty.Width(), 16);
  EXPECT_FALSE(empty.Opaque(8, 8));
}

TEST(PlacePicture, WholeFactorOfTheDpiThatFitsCentred) {
  struct Case {
    const char* what;
    int pw, ph, bw, bh, dpi;
    PicturePlacement expected;
  };
  const Case cases[] = {
      {"96 DPI, exact box", 62, 331, 62, 331, 96, {1, 0, 0}},
      {"120 DPI: one pixel each, centred", 62, 331, 78, 414, 120, {1, 8, 41}},
      {"144 DPI", 62, 331, 93, 497, 144, {1, 15, 83}},
      {"192 DPI", 62, 331, 124, 662, 192, {2, 0, 0}},
      {"192 DPI, box a little larger", 62, 331, 128, 666, 192, {2, 2, 2}},
      {"288 DPI", 16, 16, 48, 48, 288, {3, 0, 0}},
      {"192 DPI, box too small for 2", 62, 331, 120, 662, 192, {1, 29, 165}},
      {"picture larger than the box", 62, 331, 50, 300, 96, {1, 0, 0}},
      {"below 96 DPI", 16, 16, 16, 16, 72, {1, 0, 0}},
      {"no picture", 0, 0, 10, 10, 192, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PicturePlacement p = PlacePicture(c.pw, c.ph, c.bw, c.bh, c.dpi);
    EXPECT_EQ(p.factor, c.expected.factor);
    EXPECT_EQ(p.left, c.expected.left);
    EXPECT_EQ(p.top, c.expected.top);
  }
}

}  // namespace
}  // namespace vel::test
