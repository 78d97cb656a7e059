// The tray pictures, pixel by pixel.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "resources/tray_icons.h"

namespace vel::test {
namespace {

constexpr Rgb kGrey{0x80, 0x80, 0x80};
constexpr Rgb kDarkGreen{0x00, 0x80, 0x00};
constexpr Rgb kGreen{0x00, 0xFF, 0x00};
constexpr Rgb kYellow{0xFF, 0xFF, 0x00};
constexpr Rgb kDarkRed{0x80, 0x00, 0x00};
constexpr Rgb kRed{0xFF, 0x00, 0x00};

// Rows of the picture as text: '#' black, '.' the background colour, '?' anything else.
std::vector<std::string> Art(const Canvas& c, Rgb background, int firstRow, int lastRow) {
  std::vector<std::string> rows;
  // Both ends are included, so rows 5 to 11 give seven strings.
  for (int y = firstRow; y <= lastRow; ++y) {
    std::string row;
    for (int x = 0; x < c.Width(); ++x) {
      const Rgb p = c.Pixel(x, y);
      // Black is tested first, so it reads as '#' whatever the background. Any stray colour
      // becomes '?' and fails the comparison instead of passing as background.
      row += p == kBlack ? '#' : p == background ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// A failed ASSERT in a helper leaves just the helper: the test that called it is marked as failed
// but runs on.
void ExpectOpaque(const Canvas& c) {
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) ASSERT_TRUE(c.Opaque(x, y)) << x << "," << y;
  }
}

// --- colour gauges ---

// The well's fill, row by row from the top (rows 0..18), across its inner columns 2..17.
Rgb WellRow(const Canvas& c, int row) {
  // Column 9 stands for the whole row. It lies clear of the frame's pixels in columns 0, 1, 18 and
  // 19, so what it shows is fill or empty well.
  return c.Pixel(9, row);
}

// The frame is the same in every picture, whatever the fill. White runs along the bottom row and
// the right column, and takes the bottom left corner too, so the grey left edge stops at row 18.
void ExpectFrame(const Canvas& c, int n) {
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(c.Pixel(i, 19), kWhite) << "picture " << n << " bottom " << i;
    EXPECT_EQ(c.Pixel(19, i), kWhite) << "picture " << n << " right " << i;
  }
  for (int row = 0; row <= 18; ++row) EXPECT_EQ(c.Pixel(0, row), kGrey) << "picture " << n;
  // These two grey pixels lie inside the area that the fill test walks through, which is why that
  // test skips them.
  EXPECT_EQ(c.Pixel(1, 18), kGrey) << "picture " << n;
  EXPECT_EQ(c.Pixel(18, 18), kGrey) << "picture " << n;
}

// A picture's number also sets its fill: picture n has n - 1 filled rows.
struct GaugeCase {
  int n;
  Rgb top;   // colour of the top filled row
  Rgb rest;  // colour of the rows below it
};

class ColorIconTest : public ::testing::TestWithParam<GaugeCase> {};

TEST_P(ColorIconTest, FillsTheBottomRowsOfTheWell) {
  const GaugeCase& g = GetParam();
  const Canvas& c = IL1(g.n);
  ASSERT_EQ(c.Width(), 20);
  ASSERT_EQ(c.Height(), 20);
  ExpectOpaque(c);
  ExpectFrame(c, g.n);
  // For n = 10 the top filled row is 10, with rows 11 to 18 below it, nine in all. For n = 1 it is
  // 19, below the last row of the well, so everything stays black. For n = 20 it is 0 and no black
  // row is left.
  const int top = 20 - g.n;
  for (int row = 0; row <= 18; ++row) {
    const Rgb expected = row < top ? kBlack : row == top ? g.top : g.rest;
    // Every inner column of the row has the row's colour.
    for (int col = 1; col <= 18; ++col) {
      if (row == 18 && (col == 1 || col == 18)) continue;  // the frame's two grey pixels
      ASSERT_EQ(c.Pixel(col, row), expected) << "picture " << g.n << " at " << col << "," << row;
    }
  }
}

// The cases sit on both sides of each colour change, 15 to 16 and 19 to 20. The yellow pictures
// have no darker top row, so both of their colours are the same.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ColorIconTest,
    ::testing::Values(GaugeCase{1, kBlack, kBlack},  // empty well
                      GaugeCase{2, kDarkGreen, kGreen}, GaugeCase{3, kDarkGreen, kGreen},
                      GaugeCase{10, kDarkGreen, kGreen}, GaugeCase{15, kDarkGreen, kGreen},
                      GaugeCase{16, kYellow, kYellow}, GaugeCase{19, kYellow, kYellow},
                      GaugeCase{20, kDarkRed, kRed}));

// Covers all twenty pictures, including those without a case above, but just counts the rows that
// are not black; which rows and which colours is left to ColorIconTest.
TEST(ColorIconListTest, EachPictureFillsOneRowMoreThanTheLast) {
  for (int n = 1; n <= 20; ++n) {
    int filled = 0;
    for (int row = 0; row <= 18; ++row) filled += WellRow(IL1(n), row) != kBlack;
    EXPECT_EQ(filled, n - 1) << "picture " << n;
  }
}

// --- number pictures ---

struct NumberCase {
  // The number drawn, not the position in the list, which is one higher.
  int value;
  Rgb background;
  std::vector<std::string> digits;  // rows 5..11
};

class NumberIconTest : public ::testing::TestWithParam<NumberCase> {};

// The three blocks cover the full height: 5 blank rows, 7 with digits and 4 blank, 16 in all. The
// blank rows must be pure background, so a digit drawn a row too high or too low fails twice.
TEST_P(NumberIconTest, DrawsTheDigitsInBlack) {
  const NumberCase& n = GetParam();
  const Canvas& c = IL2(n.value + 1);
  ASSERT_EQ(c.Width(), 16);
  ASSERT_EQ(c.Height(), 16);
  ExpectOpaque(c);
  const std::string blank(16, '.');
  EXPECT_EQ(Art(c, n.background, 0, 4), std::vector<std::string>(5, blank));
  EXPECT_EQ(Art(c, n.background, 5, 11), n.digits);
  EXPECT_EQ(Art(c, n.background, 12, 15), std::vector<std::string>(4, blank));
}

// Between them the values use all ten digits and both sides of each background change: 89 and 90,
// 94 and 95. Zero is drawn as two digits, "00". 100 needs three, so it starts at column 1, where
// the pairs start at column 3 or later.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberIconTest,
    ::testing::Values(
        NumberCase{0,
                   kGreen,
                   {"....##...##.....", "...#..#.#..#....", "...#..#.#..#....", "...#..#.#..#....",
                    "...#..#.#..#....", "...#..#.#..#....", "....##...##....."}},
        // The 4 is five columns wide: its crossbar fills the gap before the next digit.
        NumberCase{47,
                   kGreen,
                   {"......#.####....", ".....##....#....", "....#.#...#.....", "...#..#...#.....",
                    "...#####.#......", "......#..#......", "......#.#......."}},
        NumberCase{83,
                   kGreen,
                   {"....##..###.....", "...#..#....#....", "...#..#....#....", "....##...##.....",
                    "...#..#....#....", "...#..#....#....", "....##..###....."}},
        NumberCase{89,
                   kGreen,
                   {"....##...##.....", "...#..#.#..#....", "...#..#.#..#....", "....##...###....",
                    "...#..#....#....", "...#..#....#....", "....##...##....."}},
        NumberCase{90,
                   kYellow,
                   {"....##...##.....", "...#..#.#..#....", "...#..#.#..#....", "....###.#..#....",
                    "......#.#..#....", "......#.#..#....", "....##...##....."}},
        NumberCase{94,
                   kYellow,
                   {"....##.....#....", "...#..#...##....", "...#..#..#.#....", "....###.#..#....",
                    "......#.#####...", "......#....#....", "....##.....#...."}},
        NumberCase{95,
                   kRed,
                   {"....##..####....", "...#..#.#.......", "...#..#.#.......", "....###.###.....",
                    "......#....#....", "......#....#....", "....##..###....."}},
        NumberCase{100,
                   kRed,
                   {"..#...##...##...", ".##..#..#.#..#..", "..#..#..#.#..#..", "..#..#..#.#..#..",
                    "..#..#..#.#..#..", "..#..#..#.#..#..", ".###..##...##..."}},
        NumberCase{12,
                   kGreen,
                   {".....#..###.....", "....##.....#....", ".....#.....#....", ".....#....#.....",
                    ".....#...#......", ".....#..#.......", "....###.####...."}},
        NumberCase{56,
                   kGreen,
                   {"...####..##.....", "...#....#.......", "...#....#.......", "...###..###.....",
                    "......#.#..#....", "......#.#..#....", "...###...##....."}}));

// Checks all 101 pictures at two opposite corners, which lie in the blank rows and so show the
// background whatever the digits are.
TEST(NumberIconListTest, BackgroundChangesAt90And95) {
  for (int v = 0; v <= 100; ++v) {
    const Rgb expected = v < 90 ? kGreen : v < 95 ? kYellow : kRed;
    EXPECT_EQ(IL2(v + 1).Pixel(0, 0), expected) << v;
    EXPECT_EQ(IL2(v + 1).Pixel(15, 15), expected) << v;
  }
}

// Positions count from 1: the gauges run to 20 and the numbers to 101, the picture for 100. A
// position outside throws rather than being moved to the nearest picture, so a caller must pass
// value + 1 for a number from 0 to 100.
TEST(ImageListTest, PositionsOutsideTheListsFail) {
  for (int index : {0, 21, -1}) EXPECT_THROW(IL1(index), std::out_of_range) << index;
  for (int index : {0, 102}) EXPECT_THROW(IL2(index), std::out_of_range) << index;
  EXPECT_NO_THROW(IL2(101));
}

// The preview is a drawing of its own, not one of the gauges: 16 pixels square instead of 20,
// without a frame or a darker top row, and split evenly at row 8.
TEST(PreviewTest, ColorPreviewIsBlackAboveGreen) {
  const Canvas& c = ColorPreview();
  ASSERT_EQ(c.Width(), 16);
  ASSERT_EQ(c.Height(), 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) ASSERT_EQ(c.Pixel(x, y), y < 8 ? kBlack : kGreen) << x << "," << y;
  }
}

// Position 84 holds the number 83. Comparing the complete pixel data ties the preview to the list,
// so a change in how the digits are drawn must reach both.
TEST(PreviewTest, NumberPreviewShows83) {
  const Canvas& c = NumberPreview();
  EXPECT_EQ(c.Argb(), IL2(84).Argb());
}

}  // namespace
}  // namespace vel::test
