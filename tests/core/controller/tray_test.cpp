// The tray icon: its picture and tooltip per reading, the menu on button releases, and a failed
// reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "resources/frm_main_layout.h"
#include "resources/tray_icons.h"

namespace vel::test {
namespace {

std::string FullTip(const std::string& text) {
  std::string tip = text;
  tip += '\0';
  tip.resize(64, ' ');
  return tip;
}

std::string RecordTip(const TrayIconData& data) {
  return std::string(data.szTip.begin(), data.szTip.end());
}

struct ReadingCase {
  int reading;
  int colourIndex;  // IL1 position
  int numberIndex;  // IL2 position
  std::string tip;
};

class TrayPictureTest : public ControllerTest, public ::testing::WithParamInterface<ReadingCase> {
 protected:
  // Only the controller samples: no meter window is loaded.
  void StartWithStyle(const std::string& colours) {
    WriteSettingsFile(SettingsText({"scheck3=1", "soption1=" + colours}));
    Start();
  }
  void Tick(int reading) {
    samplers.reading = reading;
    backend.Advance(1000);
  }
};

TEST_P(TrayPictureTest, NumberStyle) {
  StartWithStyle("False");
  Tick(GetParam().reading);
  EXPECT_EQ(Main().LastUsage(), GetParam().reading);
  EXPECT_EQ(backend.trayRecord.hIcon, &IL2(GetParam().numberIndex));
  EXPECT_EQ(Main().picture("Pic1").Held(), &IL2(GetParam().numberIndex));
  EXPECT_EQ(RecordTip(backend.trayRecord), FullTip(GetParam().tip));
}

TEST_P(TrayPictureTest, ColorStyle) {
  StartWithStyle("True");
  Tick(GetParam().reading);
  EXPECT_EQ(backend.trayRecord.hIcon, &IL1(GetParam().colourIndex));
  EXPECT_EQ(RecordTip(backend.trayRecord), FullTip(GetParam().tip));
}

INSTANTIATE_TEST_SUITE_P(Readings, TrayPictureTest,
                         ::testing::Values(ReadingCase{0, 1, 1, "CPU Usage: 0%"},
                                           ReadingCase{5, 1, 6, "CPU Usage: 5%"},
                                           ReadingCase{6, 2, 7, "CPU Usage: 6%"},
                                           ReadingCase{37, 8, 38, "CPU Usage: 37%"},
                                           ReadingCase{89, 18, 90, "CPU Usage: 89%"},
                                           ReadingCase{90, 18, 91, "CPU Usage: 90%"},
                                           ReadingCase{95, 19, 96, "CPU Usage: 95%"},
                                           ReadingCase{96, 20, 97, "CPU Usage: 96%"},
                                           ReadingCase{100, 20, 101, "CPU Usage: 100%"},
                                           // What is shown is held to 0..100.
                                           ReadingCase{150, 20, 101, "CPU Usage: 100%"},
                                           ReadingCase{-3, 1, 1, "CPU Usage: 0%"},
                                           ReadingCase{-1, 1, 1, "CPU Usage: 0%"}));

TEST_F(ControllerTest, TrayRecordFields) {
  Start();
  const TrayIconData& r = backend.trayRecord;
  EXPECT_EQ(r.cbSize, 88u);
  EXPECT_EQ(r.hWnd, Main().picture("Pic1").Handle());
  EXPECT_EQ(r.uID, 1u);
  EXPECT_EQ(r.uFlags, 7u);
  EXPECT_EQ(r.uCallbackMessage, 512u);
}

TEST_F(ControllerTest, StyleChangeTakesEffectAtTheNextTick) {
  WriteSettingsFile(SettingsText({"scheck3=1"}));
  Start();
  samplers.reading = 42;
  Main().option("Option1").SetValue(true);
  EXPECT_EQ(backend.trayRecord.hIcon, &IL2(51));  // the start's reading of 50, unchanged
  backend.Advance(1000);
  EXPECT_EQ(backend.trayRecord.hIcon, &IL1(9));
}

TEST_F(ControllerTest, NoIconStyleStoresTheReadingButChangesNothing) {
  WriteSettingsFile(SettingsText({"scheck3=1", "soption2=False"}));
  Start();
  EXPECT_EQ(Main().LastUsage(), 50);
  EXPECT_EQ(backend.trayModifies, 0);
  EXPECT_EQ(backend.trayRecord.hIcon, nullptr);
  EXPECT_EQ(backend.TrayTip(), "");
  samplers.reading = 12;
  backend.Advance(1000);
  EXPECT_EQ(Main().LastUsage(), 12);
  EXPECT_EQ(backend.trayModifies, 0);
}

TEST_F(ControllerTest, FailedReadingStopsTheTimerWithOneMessage) {
  WriteSettingsFile(SettingsText({"scheck3=1"}));
  Start();
  samplers.reading = 30;
  backend.Advance(1000);
  samplers.reading.reset();
  backend.Advance(5000);
  ASSERT_EQ(backend.messageBoxes.size(), 1u);
  EXPECT_EQ(backend.messageBoxes[0].first, "Error while retrieving CPU usage");
  EXPECT_EQ(backend.messageBoxes[0].second, "Velmora");
  EXPECT_FALSE(backend.TimerRunning("FrmMain", "tmrRefresh"));
  EXPECT_EQ(backend.TrayTip(), "CPU Usage: 30%");  // the icon keeps what it showed
  // Nothing starts it again, not even a new interval (which also loads the meter windows).
  samplers.reading = 40;
  Main().ApplyRefreshInterval(500);
  backend.Advance(5000);
  EXPECT_FALSE(backend.TimerRunning("FrmMain", "tmrRefresh"));
  EXPECT_EQ(backend.messageBoxes.size(), 1u);
  EXPECT_EQ(backend.TrayTip(), "CPU Usage: 30%");
}

TEST_F(ControllerTest, FailedFirstReadingLeavesTheIconWithoutPictureOrTip) {
  WriteSettingsFile(SettingsText({"scheck3=1"}));
  samplers.reading.reset();
  Start();
  EXPECT_EQ(backend.messageBoxes.size(), 1u);
  EXPECT_TRUE(backend.trayPresent);
  EXPECT_EQ(backend.trayRecord.hIcon, nullptr);
  EXPECT_EQ(backend.TrayTip(), "");
  EXPECT_FALSE(Main().Visible());  // the load step went on to its end
}

TEST_F(ControllerTest, TrayAddRefusedAtStartIsRetriedAtTheNextTick) {
  WriteSettingsFile(SettingsText({"scheck3=1"}));
  backend.failTrayAdd = true;
  Start();
  EXPECT_FALSE(backend.trayPresent);
  backend.failTrayAdd = false;
  samplers.reading = 20;
  backend.Advance(1000);
  EXPECT_TRUE(backend.trayPresent);
  EXPECT_EQ(backend.TrayTip(), "CPU Usage: 20%");
  backend.Advance(1000);
  EXPECT_EQ(backend.trayAdds, 1);
  EXPECT_GE(backend.trayModifies, 1);
}

// Mouse messages arrive as X = message number * twips per pixel.
struct MessageCase {
  double message;  // may be fractional: halves go to the even neighbour
  int stored;
  bool opensMenu;
};

class TrayMessageTest : public ControllerTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(TrayMessageTest, OnlyButtonReleasesOpenTheMenu) {
  backend.SetScreen(1024, 768, 12, 12);
  WriteSettingsFile(SettingsText({"scheck3=1"}));
  Start();
  backend.TrayMessage(GetParam().message);
  backend.Deliver();
  EXPECT_EQ(Main().LastTrayMessage(), GetParam().stored);
  EXPECT_EQ(backend.popups, GetParam().opensMenu ? 1 : 0);
  EXPECT_FALSE(Main().TrayMenuBusy());
  if (GetParam().opensMenu) {
    ASSERT_TRUE(backend.lastMenu.has_value());
    EXPECT_EQ(backend.lastMenu->name, "mnufile");
  }
}

INSTANTIATE_TEST_SUITE_P(Messages, TrayMessageTest,
                         ::testing::Values(MessageCase{512, 512, false},  // pointer move
                                           MessageCase{513, 513, false},  // left press
                                           MessageCase{514, 514, true},   // left release
                                           MessageCase{515, 515, false},  // left double click
                                           MessageCase{516, 516, false},  // right press
                                           MessageCase{517, 517, true},   // right release
                                           MessageCase{514.5, 514, true},
                                           MessageCase{516.5, 516, false},
                                           MessageCase{513.5, 514, true}));

TEST_F(ControllerTest, ReleaseWhileTheMenuIsOpenOpensNoSecondMenu) {
  WriteSettingsFile(SettingsText({"scheck3=1"}));
  Start();
  backend.menuAnswers.push_back([this](const MenuItem&) {
    backend.TrayMessage(kWmLButtonUp);
    backend.TrayMessage(kWmRButtonDown);
    backend.Deliver();
    return std::string();
  });
  backend.TrayMessage(kWmRButtonUp);
  backend.Deliver();
  EXPECT_EQ(backend.popups, 1);
  EXPECT_EQ(Main().LastTrayMessage(), kWmRButtonDown);  // recorded even while busy
  EXPECT_FALSE(Main().TrayMenuBusy());

  backend.TrayMessage(kWmLButtonUp);
  backend.Deliver();
  EXPECT_EQ(backend.popups, 2);
}

TEST_F(ControllerTest, ReleaseWhileAChosenItemRunsOpensNoSecondMenu) {
  Start();
  // The display-mode handler pumps between unloading and showing: the release arrives there.
  backend.menuAnswers.push_back([this](const MenuItem&) {
    backend.TrayMessage(kWmLButtonUp);
    return std::string("MenuGraph");
  });
  backend.TrayMessage(kWmRButtonUp);
  backend.Deliver();
  EXPECT_EQ(backend.popups, 1);
  EXPECT_EQ(Main().LastTrayMessage(), kWmLButtonUp);
  EXPECT_TRUE(FormNamed("FrmGraph").Visible());
}

TEST_F(ControllerTest, MenuShowsTheCheckMarkOfTheCurrentMode) {
  WriteSettingsFile(SettingsText({"soption9=True"}));
  Start();
  AnswerMenu("");
  backend.TrayMessage(kWmLButtonUp);
  backend.Deliver();
  ASSERT_TRUE(backend.lastMenu.has_value());
  const MenuItem& show = backend.lastMenu->items.at(0);
  ASSERT_EQ(show.caption, "Show");
  std::vector<std::string> checked;
  for (const MenuItem& item : show.items) {
    if (item.checked) checked.push_back(item.caption);
  }
  EXPECT_EQ(checked, std::vector<std::string>{"Show Little Bar With Graph"});
}

// Hosts that draw the icon's menu themselves get the same tree, with its check marks in step.
std::vector<std::string> CheckedItems(const MenuItem& menu) {
  std::vector<std::string> checked;
  for (const MenuItem& item : menu.items.at(0).items) {
    if (item.checked) checked.push_back(item.name);
  }
  return checked;
}

TEST_F(ControllerTest, ExportedTrayMenuKeepsItsCheckMarksInStep) {
  WriteSettingsFile(SettingsText({"soption9=True"}));
  Start();
  ASSERT_TRUE(backend.trayMenu.has_value());
  EXPECT_EQ(backend.trayMenu->name, "mnufile");
  EXPECT_EQ(CheckedItems(*backend.trayMenu), std::vector<std::string>{"MenuLittleWithGraph"});

  ChooseFromTray("MenuGraph");
  EXPECT_EQ(CheckedItems(*backend.trayMenu), std::vector<std::string>{"MenuGraph"});
  EXPECT_EQ(backend.trayMenu->items.size(), backend.lastMenu->items.size());
}

// A login's panels come after the programs started with it: a notification area that comes
// within the start's wait never brings up the settings window; one that comes later hides the
// window again, unless the user has begun to use it.
struct TrayWaitCase {
  const char* what;
  int hostAfterMs;  // when the notification area appears; -1 never
  bool userClicks;  // the user clicks in the window before that
  bool shownAtEnd;
};

class TrayWaitTest : public ControllerTest, public ::testing::WithParamInterface<TrayWaitCase> {};

TEST_P(TrayWaitTest, MissingTrayAtStartWaitsForTheSessionToComeUp) {
  const TrayWaitCase& c = GetParam();
  Start();
  backend.TrayHost(false);  // the back end finds none shortly after the add
  backend.Deliver();
  ASSERT_FALSE(Main().Visible());
  const int until = c.hostAfterMs < 0 ? kTrayLoginWaitMs + 10000 : c.hostAfterMs;
  backend.Advance(std::min(until, kTrayLoginWaitMs - 1));
  EXPECT_FALSE(Main().Visible()) << "shown while the session was still coming up";
  if (until > kTrayLoginWaitMs - 1) backend.Advance(until - (kTrayLoginWaitMs - 1));
  if (c.hostAfterMs < 0 || c.hostAfterMs >= kTrayLoginWaitMs) {
    EXPECT_TRUE(Main().Visible()) << "no notification area after the wait";
    if (c.userClicks) {
      backend.Click("FrmMain", "Option1");
      backend.Deliver();
    }
  }
  if (c.hostAfterMs >= 0) {
    backend.TrayHost(true);
    backend.Deliver();
  }
  EXPECT_EQ(Main().Visible(), c.shownAtEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, TrayWaitTest,
    ::testing::Values(TrayWaitCase{"GNOME's watcher 3.8 s late", 3800, false, false},
                      TrayWaitCase{"just inside the wait", kTrayLoginWaitMs - 1, false, false},
                      TrayWaitCase{"after the wait, untouched", kTrayLoginWaitMs + 5000, false,
                                   false},
                      TrayWaitCase{"after the wait, in use", kTrayLoginWaitMs + 5000, true, true},
                      TrayWaitCase{"never", -1, false, true}));

// Without a notification area the settings window is the way to the program, and closing it
// is the way out; while a host is there, closing only hides it.
TEST_F(ControllerTest, NoTrayHostShowsTheSettingsWindowAndItsCloseExits) {
  Start();
  backend.Advance(kTrayLoginWaitMs);  // a host was there at start
  ASSERT_FALSE(Main().Visible());
  backend.TrayHost(false);  // the panel went away during the run: shown at once
  backend.Deliver();
  EXPECT_TRUE(Main().Visible());
  EXPECT_FALSE(backend.ended);

  backend.TrayHost(true);  // it came back: the window goes again
  backend.Deliver();
  EXPECT_FALSE(Main().Visible());
  ChooseFromTray("MenuSettings");  // opened by the user: a host that comes and goes keeps it
  backend.Close("FrmMain");
  backend.Deliver();
  EXPECT_FALSE(Main().Visible());
  EXPECT_FALSE(backend.ended);

  backend.TrayHost(false);
  backend.Deliver();
  EXPECT_TRUE(Main().Visible());
  backend.Close("FrmMain");
  backend.Deliver();
  EXPECT_TRUE(backend.ended);
  EXPECT_FALSE(ReadBytes(SettingsPath()).empty());  // Exit's steps ran: the settings are kept
  EXPECT_FALSE(backend.trayPresent);
}

}  // namespace
}  // namespace vel::test
