// FrmMain's load step and the display-mode and speed handlers, over real windows of the
// headless back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controller_fixture.h"

namespace vel::test {
namespace {

using Names = std::vector<std::string>;
// Comparisons with this list are between whole vectors, so the order of the names counts as well
// as which windows are loaded.
const Names kAllMeters = kMeterNames;

// The baseline for the tests below: with no settings file the design values decide everything.
// Option4 is the selected speed and gives 1000 ms, against 500 for Option3 and 2000 for Option5 in
// the speed tests. No display mode is selected, so every meter is loaded but none is visible and
// no mode item is checked.
TEST_F(ControllerTest, FirstStartWithoutFileLoadsEveryMeterHiddenAndShowsNumbers) {
  Start();
  EXPECT_EQ(LoadedMeters(), kAllMeters);
  EXPECT_EQ(VisibleMeters(), Names{});
  for (const std::string& name : kMeterNames) {
    EXPECT_EQ(backend.TimerInterval(name, "Timer1"), 1000) << name;
  }
  EXPECT_TRUE(Main().Loaded());
  EXPECT_FALSE(Main().Visible());
  EXPECT_EQ(Main().Caption(), "Натройки");
  EXPECT_EQ(CheckedModeItems(), Names{});
  // Design values everywhere.
  EXPECT_EQ(Main().check("Check1").Value(), 1);
  EXPECT_EQ(Main().check("Check2").Value(), 0);
  EXPECT_EQ(Main().check("Check3").Value(), 0);
  for (int n = 1; n <= 17; ++n) {
    // Going through all 17 options also proves that the other 14 are clear, so a changed default
    // or a second selection in a group fails here.
    EXPECT_EQ(Main().OptionSelected(n), n == 2 || n == 4 || n == 14) << "Option" << n;
  }
  // The tray shows the first reading as a number picture, and the timer runs.
  EXPECT_TRUE(backend.trayPresent);
  EXPECT_EQ(backend.TrayTip(), "CPU Usage: 50%");
  ASSERT_TRUE(backend.trayIcon.has_value());
  // Compares handles, not pixels: the tray must show the very icon that Pic1 holds, so a copy that
  // looks the same would fail.
  EXPECT_EQ(backend.trayRecord.hIcon, Main().picture("Pic1").Held());
  EXPECT_TRUE(backend.TimerRunning("FrmMain", "tmrRefresh"));
  EXPECT_EQ(priorityRaises, 1);
  // Nothing registered or removed: the box kept its design value.
  EXPECT_EQ(autostart.calls, Names{});
}

// The clock is not advanced here, so the single Query belongs to the start itself: it supplies the
// first reading, and the timer's ticks supply the later ones.
TEST_F(ControllerTest, ControllerSamplerIsMadeAfterTheTrayIconAndQueriedOnce) {
  Start();
  // Sampler ids count up as samplers are made, so the id doubles as the position in the order of
  // creation, and it prefixes that sampler's entries in the log.
  const std::string id = std::to_string(ControllerSamplerId());
  // The meter windows (loaded earlier) made theirs first; the controller's is the last one.
  EXPECT_EQ(ControllerSamplerId(), samplers.created);
  EXPECT_EQ(samplers.Count(id + " Initialize"), 1);
  EXPECT_EQ(samplers.Count(id + " Query"), 1);
  const auto add = std::find(backend.log.begin(), backend.log.end(), "NotifyIcon Add");
  const auto timerStart =
      std::find(backend.log.begin(), backend.log.end(), "StartTimer FrmMain.tmrRefresh 1000");
  EXPECT_LT(add, timerStart);
}

// One stored display mode: its key in the settings file, the window it must show and the tray menu
// item it must check.
struct ModeCase {
  std::string key;
  std::string window;
  std::string menuItem;
};

class ModeAtStartTest : public ControllerTest, public ::testing::WithParamInterface<ModeCase> {};

// A mode read at start leaves the other four meters loaded and hidden, whereas a mode chosen later
// unloads them, as ChangingModeLeavesOnlyTheChosenWindow expects. Keep the two paths apart when
// changing either.
TEST_P(ModeAtStartTest, ShowsTheChosenMeterAndKeepsTheOthersHidden) {
  WriteSettingsFile(SettingsText({GetParam().key + "=True"}));
  Start();
  EXPECT_EQ(LoadedMeters(), kAllMeters);
  EXPECT_EQ(VisibleMeters(), Names{GetParam().window});
  EXPECT_EQ(CheckedModeItems(), Names{GetParam().menuItem});
  EXPECT_FALSE(Main().Visible());
}

// The graph's key is in capitals on purpose: key names must match whatever their case.
INSTANTIATE_TEST_SUITE_P(EveryMode, ModeAtStartTest,
                         ::testing::Values(ModeCase{"soption6", "FrmBigBar", "MenuShowLarge"},
                                           ModeCase{"soption7", "FrmLittleBar", "MenuLittle"},
                                           ModeCase{"SOPTION8", "FrmGraph", "MenuGraph"},
                                           ModeCase{"soption9", "FrmLittleBarGraph",
                                                    "MenuLittleWithGraph"},
                                           ModeCase{"soption10", "FrmNumber", "MenuNumbers"}));

// With scheck3=1 the stored mode still selects its option, but no window follows from it. The menu
// item must therefore work although Option8 is already selected: it cannot rely on the option
// changing.
TEST_F(ControllerTest, TrayOnlyStartLeavesNoMeterLoadedUntilAModeIsChosen) {
  WriteSettingsFile(SettingsText({"scheck3=1", "soption8=True"}));
  Start();
  EXPECT_EQ(LoadedMeters(), Names{});
  EXPECT_TRUE(backend.trayPresent);
  EXPECT_TRUE(Main().OptionSelected(8));

  // "Show Graph": the graph window loads, and its own load step loads the other four hidden.
  ChooseFromTray("MenuGraph");
  EXPECT_EQ(LoadedMeters(), kAllMeters);
  EXPECT_EQ(VisibleMeters(), Names{"FrmGraph"});
  EXPECT_EQ(CheckedModeItems(), Names{"MenuGraph"});
}

// A check box has three values: 0 clear, 1 ticked, 2 greyed. Tray-only needs exactly 1, so a test
// for "not zero" would wrongly leave the meters unloaded here.
TEST_F(ControllerTest, GreyedTrayOnlyBoxDoesNotCountAsChecked) {
  WriteSettingsFile(SettingsText({"scheck3=2", "soption8=True"}));
  Start();
  EXPECT_EQ(LoadedMeters(), kAllMeters);
  EXPECT_EQ(VisibleMeters(), Names{"FrmGraph"});
}

// Closing a meter really unloads it, unlike the settings window, which just hides. Option8 is
// still the chosen mode after the close, and choosing the same item again has to bring the window
// back.
TEST_F(ControllerTest, ShowGraphAgainAfterTheUserClosedIt) {
  WriteSettingsFile(SettingsText({"soption8=True"}));
  Start();
  backend.Close("FrmGraph");
  backend.Deliver();
  ASSERT_FALSE(FormNamed("FrmGraph").Loaded());

  ChooseFromTray("MenuGraph");
  EXPECT_EQ(LoadedMeters(), kAllMeters);
  EXPECT_EQ(VisibleMeters(), Names{"FrmGraph"});
  EXPECT_EQ(CheckedModeItems(), Names{"MenuGraph"});
}

// The same menu item has two outcomes. With the graph unloaded, its load step brings in the other
// meters; with the graph already shown, no load step runs, so unloading the others leaves one
// window out of five.
TEST_F(ControllerTest, ShowGraphWhileShownUnloadsTheOthersAndLeavesItInPlace) {
  WriteSettingsFile(SettingsText({"soption8=True"}));
  Start();
  const int graphWindow = FormNamed("FrmGraph").Handle();
  // The position is compared exactly, because a window left in place has no rounding to allow for.
  const double left = FormNamed("FrmGraph").Left(), top = FormNamed("FrmGraph").Top();

  ChooseFromTray("MenuGraph");
  EXPECT_EQ(LoadedMeters(), Names{"FrmGraph"});
  EXPECT_EQ(VisibleMeters(), Names{"FrmGraph"});
  EXPECT_EQ(FormNamed("FrmGraph").Handle(), graphWindow);  // not loaded again
  EXPECT_EQ(FormNamed("FrmGraph").Left(), left);
  EXPECT_EQ(FormNamed("FrmGraph").Top(), top);
  EXPECT_EQ(CheckedModeItems(), Names{"MenuGraph"});
}

// The start leaves five meters loaded with the graph visible. The click must load or show
// FrmNumber and unload the rest, including the graph that was on screen until then.
TEST_F(ControllerTest, ChangingModeLeavesOnlyTheChosenWindow) {
  WriteSettingsFile(SettingsText({"soption8=True"}));
  Start();
  backend.Click("FrmMain", "Option10");
  backend.Deliver();
  EXPECT_EQ(LoadedMeters(), Names{"FrmNumber"});
  EXPECT_EQ(VisibleMeters(), Names{"FrmNumber"});
  EXPECT_EQ(CheckedModeItems(), Names{"MenuNumbers"});
}

// Setting a speed reaches the timer of every meter window, including the four that are not loaded
// at that moment. They come back loaded but hidden, so the visible window stays the same.
TEST_F(ControllerTest, SpeedChangeGivesEveryTimerTheIntervalAndLoadsEveryMeter) {
  WriteSettingsFile(SettingsText({"soption8=True"}));
  Start();
  ChooseFromTray("MenuGraph");  // leaves the graph window alone
  ASSERT_EQ(LoadedMeters(), Names{"FrmGraph"});

  backend.Click("FrmMain", "Option5");
  backend.Deliver();
  EXPECT_EQ(LoadedMeters(), kAllMeters);
  EXPECT_EQ(VisibleMeters(), Names{"FrmGraph"});
  EXPECT_EQ(backend.TimerInterval("FrmMain", "tmrRefresh"), 2000);
  for (const std::string& name : kMeterNames) {
    EXPECT_EQ(backend.TimerInterval(name, "Timer1"), 2000) << name;
  }
}

// At the design values options 3 and 8 are clear, so both handlers are called directly for an
// option that is not selected. The log gains an entry for such things as starting a timer or
// showing a window, so an unchanged length shows that the handlers returned early.
TEST_F(ControllerTest, HandlersOfUnselectedOptionsDoNothing) {
  Start();
  const std::size_t before = backend.log.size();
  Main().SpeedClick(3);
  Main().DisplayModeClick(8);
  EXPECT_EQ(backend.log.size(), before);
  EXPECT_EQ(VisibleMeters(), Names{});
}

// The value is written in lower case here and as "True" elsewhere; both must select the option.
// Selecting Option3 must also clear Option4, the design choice of the same group.
TEST_F(ControllerTest, SpeedFromTheFileReachesEveryTimer) {
  WriteSettingsFile(SettingsText({"soption3=true"}));
  Start();
  EXPECT_TRUE(Main().OptionSelected(3));
  EXPECT_FALSE(Main().OptionSelected(4));
  EXPECT_EQ(backend.TimerInterval("FrmMain", "tmrRefresh"), 500);
  for (const std::string& name : kMeterNames) {
    EXPECT_EQ(backend.TimerInterval(name, "Timer1"), 500) << name;
  }
}

// Loading the meters at start goes with applying a speed. With all three speeds cleared nothing is
// applied, so no meter window is loaded and the main timer keeps its design interval of 1000 ms.
TEST_F(ControllerTest, AllSpeedsClearedKeepsTheDesignIntervalAndLoadsNoMeter) {
  WriteSettingsFile(SettingsText({"soption3=False", "soption4=False", "soption5=False"}));
  Start();
  for (int n = 3; n <= 5; ++n) EXPECT_FALSE(Main().OptionSelected(n));
  EXPECT_EQ(LoadedMeters(), Names{});
  EXPECT_EQ(backend.TimerInterval("FrmMain", "tmrRefresh"), 1000);
}

// The tray icon and tmrRefresh depend on this window staying loaded. The unchanged handle, checked
// after the close and again after reopening, shows that the same window was hidden and shown
// rather than made anew.
TEST_F(ControllerTest, CloseRequestOnlyHidesTheSettingsWindow) {
  Start();
  ChooseFromTray("MenuSettings");
  ASSERT_TRUE(Main().Visible());
  const int window = Main().Handle();

  backend.Close("FrmMain");
  backend.Deliver();
  EXPECT_TRUE(Main().Loaded());
  EXPECT_FALSE(Main().Visible());
  EXPECT_EQ(Main().Handle(), window);
  EXPECT_TRUE(backend.trayPresent);
  EXPECT_TRUE(backend.TimerRunning("FrmMain", "tmrRefresh"));

  ChooseFromTray("MenuSettings");
  EXPECT_TRUE(Main().Visible());
  EXPECT_EQ(Main().Handle(), window);
}

// Tray-only start keeps the meter windows, and with them their samplers, from being made, so the
// hook runs for the controller's sampler alone and sends a single click.
TEST_F(ControllerTest, SettingsChosenWhileStartingIsHiddenWhenTheStartEnds) {
  WriteSettingsFile(SettingsText({"scheck3=1"}));
  // The controller's sampler is made after the tray icon: a click can arrive from then on and
  // runs at the next pump of the load step.
  samplers.onInitialize = [this](int) {
    // The answer is set before the click, so that it is ready when the click opens the menu.
    AnswerMenu("MenuSettings");
    backend.TrayMessage(kWmLButtonUp);
  };
  Start();
  // Proves that the click was really handled during the start. Without this, the hidden window
  // below could just as well mean that the click was lost.
  EXPECT_EQ(backend.LogOf("Show FrmMain").size(), 1u);
  EXPECT_FALSE(Main().Visible());
}

TEST_F(ControllerTest, AboutItemShowsTheAboutWindow) {
  Start();
  ChooseFromTray("menuabout");
  EXPECT_TRUE(FormNamed("frmAbout").Visible());
}

// The autostart box acts at start only when the file changes it.
struct AutostartAtStartCase {
  // The text after "scheck2=" and the calls expected from it. "Add" is shorthand that the test
  // completes, since the program's path is known only once the app is running.
  std::string value;
  std::vector<std::string> calls;
};

class AutostartAtStartTest : public ControllerTest,
                             public ::testing::WithParamInterface<AutostartAtStartCase> {};

// Stored 1 changes the box from its design value 0 and registers. Stored 0 changes nothing, so no
// Remove is made. Stored 2 does change the box, but greyed asks for neither action.
TEST_P(AutostartAtStartTest, RegistersOnlyForAStoredTick) {
  WriteSettingsFile(SettingsText({"scheck2=" + GetParam().value}));
  Start();
  std::vector<std::string> expected;
  for (const std::string& call : GetParam().calls) {
    expected.push_back(call == "Add" ? "Add Velmora " + ExecutablePath(app->Facts()) : call);
  }
  EXPECT_EQ(autostart.calls, expected);
}

INSTANTIATE_TEST_SUITE_P(StoredValues, AutostartAtStartTest,
                         ::testing::Values(AutostartAtStartCase{"1", {"Add"}},
                                           AutostartAtStartCase{"0", {}},
                                           AutostartAtStartCase{"2", {}}));

// Three changes of the box must give two calls. The removal comes on the step from 2 to 0, so it
// does not depend on the box having been ticked just before.
TEST_F(ControllerTest, AutostartBoxRegistersAndRemoves) {
  Start();
  Main().check("Check2").SetValue(1);
  Main().check("Check2").SetValue(2);  // greyed: neither
  Main().check("Check2").SetValue(0);
  EXPECT_EQ(autostart.calls,
            (Names{"Add Velmora " + ExecutablePath(app->Facts()), "Remove Velmora"}));
}

// A refused change is told, naming the place, and the box shows what the system holds; setting
// the box back runs no second registration.
TEST_F(ControllerTest, AutostartRefusalIsToldAndTheBoxShowsTheTruth) {
  // Each case gives the value asked for, whether the system still holds an entry after the
  // refusal, the value the box must end on, and the word that the one expected call starts with.
  struct Case {
    const char* what;
    int asked;
    bool registered;
    int shown;
    const char* call;
  };
  const Case cases[] = {
      {"add refused", 1, false, 0, "Add"},
      {"removal refused", 0, true, 1, "Remove"},
      {"add refused, an old entry stays", 1, true, 1, "Add"},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    autostart.refuse.reset();
    // Puts the box on the opposite value while nothing is refused, so that asking below is a real
    // change. For "removal refused" the box goes to 1 first, then 0 is asked and refused, and it
    // must return to 1. The calls and messages of this step are cleared before the counting
    // starts.
    Main().check("Check2").SetValue(c.asked == 1 ? 0 : 1);
    autostart.calls.clear();
    backend.messageBoxes.clear();
    autostart.refuse = AutostartFailure{"KEY A, KEY B", c.registered};
    Main().check("Check2").SetValue(c.asked);
    EXPECT_EQ(Main().check("Check2").Value(), c.shown);
    // When an add is refused the box goes back from 1 to 0, which is itself a change. If that ran
    // the handler again, a Remove would follow and the count would be 2.
    ASSERT_EQ(autostart.calls.size(), 1u);
    // Searching backwards from position 0 can match only at the start of the text, so this is a
    // prefix test; the rest of the call is left open.
    EXPECT_EQ(autostart.calls[0].rfind(c.call, 0), 0u) << autostart.calls[0];
    ASSERT_EQ(backend.messageBoxes.size(), 1u);
    EXPECT_EQ(backend.messageBoxes[0].first, AutostartFailureText(c.asked == 1, "KEY A, KEY B"));
  }
  EXPECT_NE(AutostartFailureText(false, "HKEY_LOCAL_MACHINE\\Run").find("HKEY_LOCAL_MACHINE\\Run"),
            std::string::npos);
}

}  // namespace
}  // namespace vel::test
