// The program icon and the settings window's side picture, made in code.
#include <gtest/gtest.h>

#include "resources/program_icon.h"
#include "resources/side_picture.h"

namespace vel::test {
namespace {

int Brightness(Rgb c) {
  return c.r + c.g + c.b;
}

TEST(ProgramIcon, GreyDiamondInReliefOnTransparency) {
  const Canvas& icon = ProgramIcon();
  ASSERT_EQ(icon.Width(), 32);
  ASSERT_EQ(icon.Height(), 32);
  // Corners lie outside the diamond: fully transparent.
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}, {4, 4}, {27, 27}}) {
    EXPECT_EQ(icon.PixelArgb(x, y) >> 24, 0u) << x << "," << y;
  }
  // The tips and the middle are opaque.
  for (auto [x, y] : {std::pair{15, 0}, {0, 15}, {31, 16}, {16, 31}, {15, 15}}) {
    EXPECT_TRUE(icon.Opaque(x, y)) << x << "," << y;
  }
  // Relief: the upper-left edge is lighter than the body, the lower-right one darker.
  const Rgb body = icon.Pixel(15, 6);  // inside, above the lettering
  const Rgb upperLeft = icon.Pixel(4, 12);
  const Rgb lowerRight = icon.Pixel(27, 19);
  EXPECT_EQ(body.r, body.g);
  EXPECT_EQ(body.g, body.b);
  EXPECT_GT(Brightness(upperLeft), Brightness(body));
  EXPECT_LT(Brightness(lowerRight), Brightness(body));
  // Lettering in black across the middle rows only.
  int black = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 6; x < 26; ++x) {
      if (icon.Opaque(x, y) && icon.Pixel(x, y) == kBlack && y > 10 && y < 21) ++black;
    }
  }
  EXPECT_GT(black, 30);
}

TEST(ProgramIcon, ThemeSizesRepeatWholePixelsFrom32Up) {
  const Canvas& picture = ProgramIcon();
  struct Case {
    int size, scale, offset;
  };
  for (const Case c :
       {Case{32, 1, 0}, Case{48, 1, 8}, Case{64, 2, 0}, Case{128, 4, 0}, Case{256, 8, 0}}) {
    SCOPED_TRACE(c.size);
    const Canvas icon = ProgramIconAt(c.size);
    ASSERT_EQ(icon.Width(), c.size);
    ASSERT_EQ(icon.Height(), c.size);
    for (int y = 0; y < c.size; ++y) {
      for (int x = 0; x < c.size; ++x) {
        const int px = x - c.offset, py = y - c.offset;
        const bool inside = px >= 0 && py >= 0 && px < 32 * c.scale && py < 32 * c.scale;
        const std::uint32_t want = inside ? picture.PixelArgb(px / c.scale, py / c.scale) : 0u;
        ASSERT_EQ(icon.PixelArgb(x, y), want) << x << "," << y;
      }
    }
  }
}

TEST(ProgramIcon, SmallThemeSizesAreTheDiamondDrawnAtThatSize) {
  for (int size : {16, 22, 24}) {
    SCOPED_TRACE(size);
    const Canvas icon = ProgramIconAt(size);
    ASSERT_EQ(icon.Width(), size);
    ASSERT_EQ(icon.Height(), size);
    const int last = size - 1, mid = size / 2;
    for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) {
      EXPECT_EQ(icon.PixelArgb(x, y) >> 24, 0u) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{mid, 0}, {0, mid}, {last, mid}, {mid, last}, {mid, mid}}) {
      EXPECT_TRUE(icon.Opaque(x, y)) << x << "," << y;
    }
    // Lit from the upper left, outlined in black on the lower right.
    EXPECT_EQ(icon.Pixel(0, mid - 1), kWhite);
    EXPECT_EQ(icon.Pixel(last, mid), kBlack);
    EXPECT_EQ(icon.Pixel(last - 1, mid), (Rgb{128, 128, 128}));
    EXPECT_EQ(icon.Pixel(mid, mid), (Rgb{192, 192, 192}));
  }
  EXPECT_EQ(ProgramIconAt(0).Width(), 0);
}

TEST(SidePicture, FillsTheSettingsWindowsStrip) {
  const Canvas& side = SidePicture();
  EXPECT_EQ(side.Width(), 74);    // 1110 twips
  EXPECT_EQ(side.Height(), 517);  // 7755 twips
  for (int y = 0; y < side.Height(); y += 11)
    for (int x = 0; x < side.Width(); x += 7) ASSERT_TRUE(side.Opaque(x, y));
}

}  // namespace
}  // namespace vel::test
