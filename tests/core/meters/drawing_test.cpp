// The bars and the graph, checked pixel by pixel on canvases the size of the meters' pictures.
#include <gtest/gtest.h>

#include <vector>

#include "meters/md_misc.h"

namespace vel::test {
namespace {

constexpr Rgb kRed{255, 0, 0};

// Inner areas at 15 twips per pixel: the bar pictures are 990 twips wide less the 2-pixel
// border on each side; the graph picture is 3615 x 975 twips.
Canvas BigBarPicture() {
  return Canvas(62, 333);
}
Canvas LittleBarPicture() {
  return Canvas(62, 61);
}
Canvas GraphPicture() {
  Canvas c(237, 61);
  c.ScaleUser(100, 100);
  return c;
}

bool IsWhite(const Canvas& c, int x, int y) {
  return c.Pixel(x, y) == kWhite;
}

// Rows of a column that hold the graph's colour.
std::vector<int> WhiteRows(const Canvas& c, int x) {
  std::vector<int> rows;
  for (int y = 0; y < c.Height(); ++y)
    if (IsWhite(c, x, y)) rows.push_back(y);
  return rows;
}

// Each segment is a 51 x 2 box; checks all its pixels have one colour, and that the column
// before, the column after and the row below it are untouched background.
void ExpectSegment(const Canvas& bar, int i, Rgb colour) {
  for (int y = 3 * i + 5; y <= 3 * i + 6; ++y) {
    for (int x = 5; x <= 55; ++x) ASSERT_EQ(bar.Pixel(x, y), colour) << "segment " << i;
    EXPECT_EQ(bar.Pixel(4, y), kBlack) << "segment " << i;
    EXPECT_EQ(bar.Pixel(56, y), kBlack) << "segment " << i;
  }
  EXPECT_EQ(bar.Pixel(30, 3 * i + 7), kBlack) << "gap below segment " << i;
}

struct BarCase {
  int reading;
  int littleLit;  // of 11, from the bottom
  int bigLit;     // of 100, from the bottom
};

class BarTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(BarTest, LightsSegmentsFromTheBottom) {
  const BarCase& c = GetParam();
  Canvas little = LittleBarPicture(), big = BigBarPicture();
  DrawLittleBar(c.reading, little);
  DrawBigBar(c.reading, big);
  for (int i = 0; i < 11; ++i) {
    ExpectSegment(little, i, i >= 11 - c.littleLit ? kSegmentLit : kSegmentUnlit);
  }
  for (int i = 0; i < 100; ++i) {
    ExpectSegment(big, i, i >= 100 - c.bigLit ? kSegmentLit : kSegmentUnlit);
  }
  // Above the first segment and beside the bar nothing is drawn.
  EXPECT_EQ(little.Pixel(30, 4), kBlack);
  EXPECT_EQ(big.Pixel(30, 304), kBlack);
}

INSTANTIATE_TEST_SUITE_P(Readings, BarTest,
                         ::testing::Values(BarCase{0, 0, 0}, BarCase{1, 1, 1}, BarCase{5, 1, 5},
                                           BarCase{9, 1, 9}, BarCase{10, 2, 10}, BarCase{55, 6, 55},
                                           BarCase{99, 10, 99}, BarCase{100, 11, 100},
                                           BarCase{150, 11, 100}, BarCase{-1, 0, 0},
                                           BarCase{-50, 0, 0}));

TEST(BarTest, RepaintsEverySegmentWithoutClearing) {
  Canvas bar = LittleBarPicture();
  bar.SetPixel(2, 2, kRed);    // outside every segment
  bar.SetPixel(30, 40, kRed);  // below the bar
  DrawLittleBar(100, bar);
  DrawLittleBar(20, bar);
  for (int i = 0; i < 11; ++i) ExpectSegment(bar, i, i >= 8 ? kSegmentLit : kSegmentUnlit);
  EXPECT_EQ(bar.Pixel(2, 2), kRed);
  EXPECT_EQ(bar.Pixel(30, 40), kRed);
}

TEST(BarTest, DrawsInPixelsWhateverScaleThePictureHad) {
  Canvas bar = LittleBarPicture();
  bar.ScaleUser(100, 100);
  DrawLittleBar(100, bar);
  ExpectSegment(bar, 0, kSegmentLit);
  ExpectSegment(bar, 10, kSegmentLit);
  EXPECT_FALSE(bar.UserScale());
}

TEST(GraphTest, FirstGraphRisesFromTheBottomEdgeToTheNewestReading) {
  UsageHistory history;
  Canvas graph = GraphPicture();
  DrawGraph(100, graph, history);
  for (int i = 0; i < 99; ++i) ASSERT_EQ(history[i], 0);
  EXPECT_EQ(history[99], 100);
  // The 98 zero lines lie on the bottom edge: nothing above the last row left of x = 98.
  for (int x = 0; x < 232; ++x) {
    for (int y : WhiteRows(graph, x)) EXPECT_GE(y, graph.Height() - 1) << "x " << x;
  }
  // The last line climbs from x = 98 to the top edge at x = 99 (2.37 pixels a unit).
  int top = graph.Height();
  for (int x = 232; x <= 234; ++x) {
    auto rows = WhiteRows(graph, x);
    if (!rows.empty()) top = std::min(top, rows.front());
  }
  EXPECT_LE(top, 1);
  for (int x = 235; x < graph.Width(); ++x) EXPECT_TRUE(WhiteRows(graph, x).empty()) << x;
}

TEST(GraphTest, HighReadingsStandHighAndTheHistoryHoldsWhatIsShown) {
  struct {
    int reading;
    int stored;
    int row;  // (100 - stored) * 61 / 100, floored; 0% is the last row
  } cases[] = {{75, 75, 15}, {25, 25, 45}, {100, 100, 0}, {150, 100, 0}, {-1, 0, 60}};
  for (const auto& c : cases) {
    UsageHistory history;
    Canvas graph = GraphPicture();
    for (int n = 0; n < 100; ++n) DrawGraph(c.reading, graph, history);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(history[i], c.stored) << c.reading;
    // A flat line at the reading's height across the graph (the end point is left out).
    for (int x = 0; x < 234; ++x) {
      auto rows = WhiteRows(graph, x);
      if (c.row >= graph.Height()) {
        EXPECT_TRUE(rows.empty()) << c.reading << " x " << x;
      } else {
        EXPECT_EQ(rows, std::vector<int>{c.row}) << c.reading << " x " << x;
      }
    }
  }
}

TEST(GraphTest, ClearsThePictureBeforeDrawing) {
  UsageHistory history;
  Canvas graph = GraphPicture();
  graph.SetPixel(10, 10, kRed);
  DrawGraph(50, graph, history);
  EXPECT_EQ(graph.Pixel(10, 10), kBlack);
}

TEST(GraphTest, HistoryScrollsAndNeverGrows) {
  UsageHistory history;
  Canvas graph = GraphPicture();
  for (int n = 1; n <= 100; ++n) DrawGraph(n, graph, history);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(history[i], i + 1);  // the starting zeros are gone
  DrawGraph(42, graph, history);
  EXPECT_EQ(history[0], 2);
  EXPECT_EQ(history[98], 100);
  EXPECT_EQ(history[99], 42);
}

TEST(GraphTest, ShiftHistoryMovesEveryValueOnePlaceTowardsTheOldest) {
  UsageHistory history;
  for (int i = 0; i < 100; ++i) history[i] = 1000 + i;
  ShiftHistory(history);
  for (int i = 0; i < 99; ++i) ASSERT_EQ(history[i], 1001 + i);
  EXPECT_EQ(history[99], 1099);
}

TEST(GraphTest, TwoGraphsShareOneHistory) {
  UsageHistory history;
  Canvas graph = GraphPicture(), other = GraphPicture(), bar = LittleBarPicture();
  DrawGraph(30, graph, history);
  DrawLittleBarWithGraph(70, bar, other, history);
  EXPECT_EQ(history[98], 30);
  EXPECT_EQ(history[99], 70);
  // The second graph shows both readings: the same picture as one graph fed both.
  UsageHistory alone;
  Canvas expected = GraphPicture();
  DrawGraph(30, expected, alone);
  DrawGraph(70, expected, alone);
  EXPECT_EQ(other.Argb(), expected.Argb());
  ExpectSegment(bar, 3, kSegmentLit);
  ExpectSegment(bar, 2, kSegmentUnlit);
}

}  // namespace
}  // namespace vel::test
