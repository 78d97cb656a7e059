// The meter windows' load, placement, activation and tick over the headless back end.
#include "meter_fixture.h"

namespace vel::test {
namespace {

TEST_F(MeterTest, ShowingOneWindowWithASpeedLoadsAllFive) {
  struct {
    int option, ms;
  } speeds[] = {{3, 500}, {4, 1000}, {5, 2000}};
  for (const auto& s : speeds) {
    for (const std::string& name : kMeterNames) app.FindForm(name)->Unload();
    host.options = {s.option};
    graph.Show();
    EXPECT_EQ(LoadedCount(), 5) << s.ms;
    for (const std::string& name : kMeterNames) {
      EXPECT_EQ(backend.Visible(name), name == "FrmGraph") << name;
      EXPECT_TRUE(backend.TimerRunning(name, "Timer1")) << name;
      EXPECT_EQ(backend.TimerInterval(name, "Timer1"), s.ms) << name;
    }
  }
  for (const std::string& name : kMeterNames) {
    EXPECT_EQ(samplers[name].created, 3) << name;  // one per load
    EXPECT_EQ(samplers[name].initialized, 3) << name;
  }
  // Each window's own sampler ticks: one reading per window per interval.
  backend.Advance(2000);
  for (const std::string& name : kMeterNames) EXPECT_EQ(samplers[name].queried, 1) << name;
}

TEST_F(MeterTest, WithoutASpeedOnlyTheShownWindowLoads) {
  graph.Show();
  EXPECT_TRUE(graph.Visible());
  EXPECT_EQ(LoadedCount(), 1);
  EXPECT_TRUE(host.applied.empty());
  EXPECT_EQ(backend.TimerInterval("FrmGraph", "Timer1"), 1000);  // the layout's
  EXPECT_EQ(samplers["FrmGraph"].created, 1);
  EXPECT_EQ(samplers["FrmBigBar"].created, 0);
}

// Where each position option puts each window on the 1024 x 768 screen: the outer window in
// pixels, frame included. 11 centre, 12 upper right, 13 upper left, 14 upper middle, 15 lower
// right, 16 lower left, 17 lower middle; the lower ones keep 500 twips (33 1/3 px) above the
// bottom edge; halves round away from zero.
TEST_F(MeterTest, PlacementFollowsThePositionOption) {
  struct Case {
    const char* window;
    std::set<int> options;
    int x, y, w, h;
  };
  const Case cases[] = {
      {"FrmGraph", {11}, 390, 340, 245, 88},
      {"FrmGraph", {12}, 779, 0, 245, 88},
      {"FrmGraph", {13}, 0, 0, 245, 88},
      {"FrmGraph", {14}, 390, 0, 245, 88},
      {"FrmGraph", {15}, 779, 647, 245, 88},
      {"FrmGraph", {16}, 0, 647, 245, 88},
      {"FrmGraph", {17}, 390, 647, 245, 88},
      {"FrmGraph", {12, 16}, 0, 647, 245, 88},  // the last of several stands
      {"FrmLittleBar", {11}, 477, 341, 70, 86},
      {"FrmLittleBar", {12}, 954, 0, 70, 86},
      {"FrmLittleBar", {13}, 0, 0, 70, 86},
      {"FrmLittleBar", {14}, 477, 0, 70, 86},
      {"FrmLittleBar", {15}, 954, 649, 70, 86},
      {"FrmLittleBar", {16}, 0, 649, 70, 86},
      {"FrmLittleBar", {17}, 477, 649, 70, 86},
      {"FrmLittleBar", {12, 16}, 0, 649, 70, 86},  // the last of several stands
      {"FrmLittleBarGraph", {11}, 358, 341, 309, 86},
      {"FrmLittleBarGraph", {12}, 715, 0, 309, 86},
      {"FrmLittleBarGraph", {13}, 0, 0, 309, 86},
      {"FrmLittleBarGraph", {14}, 358, 0, 309, 86},
      {"FrmLittleBarGraph", {15}, 715, 649, 309, 86},
      {"FrmLittleBarGraph", {16}, 0, 649, 309, 86},
      {"FrmLittleBarGraph", {17}, 358, 649, 309, 86},
      {"FrmLittleBarGraph", {12, 16}, 0, 649, 309, 86},  // the last of several stands
      {"FrmNumber", {11}, 490, 365, 45, 38},
      {"FrmNumber", {12}, 979, 0, 45, 38},
      {"FrmNumber", {13}, 0, 0, 45, 38},
      {"FrmNumber", {14}, 490, 0, 45, 38},
      {"FrmNumber", {15}, 979, 697, 45, 38},
      {"FrmNumber", {16}, 0, 697, 45, 38},
      {"FrmNumber", {17}, 490, 697, 45, 38},
      {"FrmNumber", {12, 16}, 0, 697, 45, 38},  // the last of several stands
      {"FrmBigBar", {11}, 478, 205, 69, 358},
      {"FrmBigBar", {12}, 955, 0, 69, 358},
      {"FrmBigBar", {13}, 0, 0, 69, 358},
      {"FrmBigBar", {14}, 478, 0, 69, 358},
      {"FrmBigBar", {15}, 955, 377, 69, 358},
      {"FrmBigBar", {16}, 0, 377, 69, 358},
      {"FrmBigBar", {17}, 478, 377, 69, 358},
      {"FrmBigBar", {12, 16}, 0, 377, 69, 358},  // the last of several stands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + std::to_string(*c.options.rbegin()));
    host.options = c.options;
    Meter(c.window).Load();
    const auto* rec = backend.Window(c.window);
    EXPECT_EQ(rec->left, c.x * 15);
    EXPECT_EQ(rec->top, c.y * 15);
    EXPECT_EQ(rec->width, c.w * 15);
    EXPECT_EQ(rec->height, c.h * 15);
    Meter(c.window).Unload();
  }
}

// The same formulas with a panel reserving part of the screen: a window they put over the
// panel moves just off it; one they put inside stays exactly where they put it.
TEST_F(MeterTest, PlacementKeepsTheWindowInsideTheWorkArea) {
  struct Case {
    const char* name;
    int workLeft, workTop, workWidth, workHeight;
    const char* window;
    int option, x, y;
  } cases[] = {
      // A 48 px bottom panel: the lower ones rise to stand on it; the upper ones do not move.
      {"bottom panel", 0, 0, 1024, 720, "FrmGraph", 15, 779, 720 - 88},
      {"bottom panel", 0, 0, 1024, 720, "FrmGraph", 16, 0, 720 - 88},
      {"bottom panel", 0, 0, 1024, 720, "FrmLittleBar", 17, 477, 720 - 86},
      {"bottom panel", 0, 0, 1024, 720, "FrmGraph", 12, 779, 0},
      {"bottom panel", 0, 0, 1024, 720, "FrmGraph", 11, 390, 340},
      // A 24 px panel lies under the 500-twip margin: nothing moves.
      {"thin bottom panel", 0, 0, 1024, 744, "FrmGraph", 15, 779, 647},
      // Panels on the top and the left: the upper and left ones move off them.
      {"top panel", 0, 30, 1024, 738, "FrmGraph", 13, 0, 30},
      {"top panel", 0, 30, 1024, 738, "FrmGraph", 17, 390, 647},
      {"left panel", 64, 0, 960, 768, "FrmLittleBar", 16, 64, 649},
      {"left panel", 64, 0, 960, 768, "FrmLittleBar", 12, 954, 0},
      // Taller than the work area: the top-left corner stays inside.
      {"short screen", 0, 0, 1024, 300, "FrmBigBar", 15, 955, 0},
      {"short screen", 0, 20, 1024, 300, "FrmBigBar", 11, 478, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.window + " " + std::to_string(c.option));
    backend.workLeft = c.workLeft;
    backend.workTop = c.workTop;
    backend.workWidth = c.workWidth;
    backend.workHeight = c.workHeight;
    host.options = {c.option};
    Meter(c.window).Load();
    const auto* rec = backend.Window(c.window);
    EXPECT_EQ(rec->left, c.x * 15);
    EXPECT_EQ(rec->top, c.y * 15);
    Meter(c.window).Unload();
  }
}

TEST_F(MeterTest, WithoutAPositionTheClientAreaOpensAtTheLayoutsPlaceKeptOnScreen) {
  for (const std::string& name : kMeterNames) {
    Meter(name).Load();
    const auto* rec = backend.Window(name);
    const double frame = HeadlessBackend::kToolBorder * 15;
    EXPECT_EQ(rec->left + frame, 45) << name;
    // The headless title bar (17 px) and frame (3 px) are 300 twips: the frame would start one
    // pixel above the screen, so it moves down just onto it.
    EXPECT_EQ(rec->top, 0) << name;
  }
}

TEST_F(MeterTest, ShowingALoadedWindowDoesNotPlaceItAgain) {
  host.options = {13};
  graph.Load();
  host.options = {15};
  graph.Show();
  EXPECT_EQ(backend.Window("FrmGraph")->left, 0);
  EXPECT_EQ(backend.Window("FrmGraph")->top, 0);
}

TEST_F(MeterTest, GoesOnTopWhenActivatedOnlyForATickedBox) {
  for (int check : {0, 1, 2}) {
    host.check1 = check;
    number.Unload();
    number.Show();  // showing activates it
    backend.Deliver();
    EXPECT_EQ(backend.Window("FrmNumber")->topmostCalls, check == 1 ? 1 : 0) << check;
  }
}

TEST_F(MeterTest, LabelShowsTheReadingHeldToTheScale) {
  struct {
    UsageReading reading;
    const char* shown;
  } cases[] = {{0, "0%"}, {7, "7%"}, {100, "100%"}, {150, "100%"}, {-1, "0%"}, {-20, "0%"}};
  number.Show();
  EXPECT_EQ(backend.Text("FrmNumber", "lblCpuUsage"), "0%");  // before the first tick
  for (const auto& c : cases) {
    samplers["FrmNumber"].upcoming = {c.reading};
    backend.Advance(1000);
    EXPECT_EQ(backend.Text("FrmNumber", "lblCpuUsage"), c.shown) << *c.reading;
  }
  EXPECT_TRUE(backend.TimerRunning("FrmNumber", "Timer1"));
  EXPECT_TRUE(backend.messageBoxes.empty());
}

// A screen reader finds the reading on the window and on each of its pictures, as the tray's
// tooltip words it, kept current tick by tick; a hidden window catches up when it shows.
TEST_F(MeterTest, WindowAndPicturesCarryTheReadingForScreenReaders) {
  const std::map<std::string, std::vector<std::string>> pictures = {
      {"FrmBigBar", {"picUsage"}}, {"FrmLittleBar", {"picUsage"}},
      {"FrmGraph", {"picGraph"}},  {"FrmLittleBarGraph", {"picGraph", "picUsage"}},
      {"FrmNumber", {}},
  };
  auto expectReading = [&](const std::string& window, const std::string& reading) {
    SCOPED_TRACE(window);
    const auto* w = backend.Window(window);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->accessibleName, "CPU Usage");
    EXPECT_EQ(w->accessibleDescription, reading);
    for (const std::string& picture : pictures.at(window)) {
      const auto* c = backend.Control(window, picture);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->accessibleName, picture == "picGraph" ? "CPU Usage graph" : "CPU Usage bar");
      EXPECT_EQ(c->accessibleDescription, reading);
    }
  };
  for (const auto& [name, _] : pictures) {
    app.FindForm(name)->Show();
    samplers[name].upcoming = {37, 150};
    backend.Advance(1000);
    expectReading(name, "CPU Usage: 37%");
    backend.Advance(1000);
    expectReading(name, "CPU Usage: 100%");
  }

  host.options = {4};  // every window loads and ticks, only the graph shows
  bigBar.Unload();
  graph.Unload();
  graph.Show();
  samplers["FrmBigBar"].upcoming = {12};
  backend.Advance(1000);
  EXPECT_EQ(backend.Window("FrmBigBar")->accessibleSets, 0) << "a hidden window sends nothing";
  bigBar.Show();
  expectReading("FrmBigBar", "CPU Usage: 12%");

  samplers["FrmGraph"].upcoming = {std::nullopt};
  backend.Advance(1000);
  expectReading("FrmGraph", "Error while retrieving CPU usage");
}

TEST_F(MeterTest, EachWindowDrawsWithItsOwnRoutine) {
  host.options = {4};
  graph.Show();
  for (const std::string& name : kMeterNames) samplers[name].reading = 100;
  backend.Advance(1000);
  // The big bar lights its lowest segment (row 302), the little bars their top one (row 5)
  // and draw nothing below their 11 segments.
  EXPECT_EQ(bigBar.picture("picUsage").Picture().Pixel(30, 302), kSegmentLit);
  EXPECT_EQ(bigBar.picture("picUsage").Picture().Pixel(30, 5), kSegmentLit);
  for (MeterWindow* w : {&littleBar, &littleBarGraph}) {
    EXPECT_EQ(w->picture("picUsage").Picture().Pixel(30, 5), kSegmentLit) << w->Name();
    EXPECT_EQ(w->picture("picUsage").Picture().Pixel(30, 38), kBlack) << w->Name();
  }
  // Both graph windows add to the one history: two readings in one interval.
  EXPECT_EQ(history[97], 0);
  EXPECT_EQ(history[98], 100);
  EXPECT_EQ(history[99], 100);
  // And the visible graph reached the screen.
  const auto* shown = backend.Control("FrmGraph", "picGraph");
  ASSERT_TRUE(shown->picture.has_value());
  EXPECT_EQ(shown->picture->Argb(), graph.picture("picGraph").Picture().Argb());
}

TEST_F(MeterTest, BothGraphsTakeEachOthersReadings) {
  host.options = {4};
  graph.Show();
  samplers["FrmGraph"].reading = 10;
  samplers["FrmLittleBarGraph"].reading = 90;
  backend.Advance(3000);
  // Six readings in three seconds, alternating between the two windows' samplers.
  std::multiset<int> last(history.Values().end() - 6, history.Values().end());
  EXPECT_EQ(last.count(10), 3u);
  EXPECT_EQ(last.count(90), 3u);
  EXPECT_EQ(history[93], 0);
}

// Hidden windows keep their paint for later; the graph's must show the history as it stood at
// its own tick, though the other graph window moves the shared history on meanwhile.
TEST_F(MeterTest, HiddenGraphShowsTheHistoryOfItsOwnTick) {
  host.options = {4};
  number.Show();
  littleBarGraph.timer("Timer1").SetEnabled(false);  // only FrmGraph feeds the history here
  samplers["FrmGraph"].reading = 10;
  backend.Advance(1000);
  EXPECT_TRUE(graph.picture("picGraph").PaintPending());
  EXPECT_TRUE(bigBar.picture("picUsage").PaintPending());
  EXPECT_FALSE(graph.picture("picGraph").HasSurface()) << "no picture until read or shown";
  EXPECT_FALSE(bigBar.picture("picUsage").HasSurface());
  const UsageHistory atTick = history;
  history[UsageHistory::kSize - 1] = 77;  // the other graph window's reading

  const Canvas& drawn = graph.picture("picGraph").Picture();
  Canvas expected = drawn;
  PaintGraph(atTick, expected);
  EXPECT_EQ(drawn.Argb(), expected.Argb());
  // Shown, the screen gets that same picture.
  graph.Show();
  ASSERT_TRUE(backend.Control("FrmGraph", "picGraph")->picture.has_value());
  EXPECT_EQ(backend.Control("FrmGraph", "picGraph")->picture->Argb(), expected.Argb());
}

TEST_F(MeterTest, FailedReadingStopsTheTimerAndSaysSoOnce) {
  number.Show();
  samplers["FrmNumber"].upcoming = {std::nullopt};
  bool timerStoppedBeforeBox = false;
  backend.onMessageBox = [&](const std::string&, const std::string&) {
    timerStoppedBeforeBox = !backend.TimerRunning("FrmNumber", "Timer1");
    backend.Advance(5000);  // time goes on while the box is open
  };
  backend.Advance(1000);
  EXPECT_TRUE(timerStoppedBeforeBox);
  ASSERT_EQ(backend.messageBoxes.size(), 1u);
  EXPECT_EQ(backend.messageBoxes[0].first, "Error while retrieving CPU usage");
  EXPECT_EQ(backend.messageBoxes[0].second, "Velmora");
  EXPECT_EQ(backend.Text("FrmNumber", "lblCpuUsage"), ":-(");
  backend.Advance(10000);
  EXPECT_EQ(samplers["FrmNumber"].queried, 1);
  EXPECT_EQ(backend.messageBoxes.size(), 1u);
}

TEST_F(MeterTest, HiddenWindowReportsItsFailureToo) {
  host.options = {4};
  graph.Show();
  samplers["FrmBigBar"].upcoming = {55, std::nullopt};
  backend.Advance(1000);
  DrawBigBar(0, bigBar.picture("picUsage"));  // scribble, to see the failure leaves it alone
  const auto before = bigBar.picture("picUsage").Picture().Argb();
  backend.Advance(1000);
  EXPECT_FALSE(bigBar.Visible());
  ASSERT_EQ(backend.messageBoxes.size(), 1u);
  EXPECT_EQ(bigBar.picture("picUsage").Picture().Argb(), before);
  backend.Advance(5000);
  bigBar.Show();
  EXPECT_EQ(backend.Text("FrmBigBar", "lblCpuUsage"), ":-(");
  EXPECT_FALSE(backend.TimerRunning("FrmBigBar", "Timer1"));
  EXPECT_EQ(backend.messageBoxes.size(), 1u);
}

TEST_F(MeterTest, ReloadStartsAfreshWithANewSamplerAndNeverTerminates) {
  number.Show();
  samplers["FrmNumber"].upcoming = {std::nullopt};
  backend.Advance(1000);
  LoadSampler* first = number.Sampler();
  number.Unload();
  EXPECT_EQ(number.Sampler(), first);  // kept until the next load
  number.Show();
  EXPECT_EQ(samplers["FrmNumber"].created, 2);
  EXPECT_EQ(samplers["FrmNumber"].initialized, 2);
  EXPECT_EQ(backend.Text("FrmNumber", "lblCpuUsage"), "0%");
  EXPECT_TRUE(backend.TimerRunning("FrmNumber", "Timer1"));
  backend.Advance(1000);
  EXPECT_EQ(backend.Text("FrmNumber", "lblCpuUsage"), "42%");
  number.Unload();
  number.Load();
  EXPECT_EQ(samplers["FrmNumber"].created, 3);
  EXPECT_EQ(samplers["FrmNumber"].terminated, 0);
}

TEST_F(MeterTest, CloseBoxUnloadsTheWindowAndItsTimer) {
  number.Show();
  backend.Close("FrmNumber");
  backend.Deliver();
  EXPECT_FALSE(number.Loaded());
  backend.Advance(5000);
  EXPECT_EQ(samplers["FrmNumber"].queried, 0);
}

}  // namespace
}  // namespace vel::test
