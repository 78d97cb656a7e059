// One suite for every back end: what the runtime relies on, whichever screen is behind it.
#include "tests/contract/backend_contract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/event_recorder.h"
#include "toolkit/application.h"
#include "toolkit/form.h"

namespace vel::test {
namespace {

// The recorder's log entries carry these numbers: "activate 1" is the window, "click 5" the
// button, "timer 6" the timer. kUnknown is never given to anything.
constexpr int kWindow = 1, kLabel = 2, kCheck = 3, kOption = 4, kButton = 5, kTimer = 6;
constexpr int kOtherTimer = 7, kUnknown = 999;

// The order of the controls matters: CreateWindow gets the handles as a separate list, and the
// tests pair them by position, so lblText is 2, chkOne 3, optOne 4, cmdOk 5 and Timer1 6. A
// control added here needs a handle at the same place in each such list.
FormLayout SmallForm() {
  FormLayout f;
  f.name = "FrmContract";
  f.caption = "Contract";
  f.clientWidth = 3000;
  f.clientHeight = 1500;
  f.clientLeft = 1500;
  f.clientTop = 1500;
  f.controls.push_back(PlaceControl("lblText", ControlKind::Label, "", 120, 120, 2000, 255, "5%"));
  auto check = PlaceControl("chkOne", ControlKind::CheckBox, "", 120, 420, 2000, 255, "One");
  check.value = 2;
  f.controls.push_back(check);
  auto option = PlaceControl("optOne", ControlKind::OptionButton, "", 120, 720, 2000, 255, "A");
  option.value = 1;
  f.controls.push_back(option);
  f.controls.push_back(PlaceControl("cmdOk", ControlKind::Button, "", 120, 1020, 1000, 345, "OK"));
  f.controls.push_back(PlaceControl("Timer1", ControlKind::Timer, "", 0, 0, 0, 0));
  return f;
}

// A menu as the tray's: a submenu first, separators between the rest.
MenuItem SmallMenu() {
  // Nested one level deep so that choices inside a submenu are covered too: PathTo finds mnuGraph
  // at {0, 1} and mnuExit at {4}, as the separators count as items.
  MenuItem show{"mnuShow", "Show", false, {}};
  show.items = {MenuItem{"mnuLarge", "Large bar", false, {}},
                MenuItem{"mnuGraph", "Graph", true, {}}};
  MenuItem root{"mnuPopup", "File", false, {}};
  root.items = {show, MenuItem{"line1", "-", false, {}},
                MenuItem{"mnuSettings", "Settings", false, {}}, MenuItem{"line2", "-", false, {}},
                MenuItem{"mnuExit", "Exit", false, {}}};
  return root;
}

// The runtime over the back end under test: a form whose menu items note that their handler ran,
// and whose label receives the tray callback and opens the menu on a button release.
class MenuForm : public Form {
 public:
  // The log is held by reference, so it must outlive the form; the tests declare it first for that
  // reason.
  MenuForm(Application& app, std::vector<std::string>& log) : Form(app, SmallForm(), SmallMenu()) {
    for (const char* item : {"mnuLarge", "mnuGraph", "mnuSettings", "mnuExit"}) {
      // The item is captured as a pointer to a string literal, which stays valid after the loop
      // ends.
      BindClick(item, [&log, item] { log.push_back(std::string("ran ") + item); });
    }
    BindMouseMove("lblText", [this, &log](double x) {
      // The tray callback arrives as a mouse move whose x carries the mouse message, scaled to
      // twips. At 15 twips per pixel a release comes in as 15 * kWmRButtonUp; dividing gives the
      // message back, and lround absorbs any floating-point remainder. Other messages are ignored.
      if (std::lround(x / App().TwipsPerPixelX()) != kWmRButtonUp) return;
      PopupMenu("mnuPopup");
      // Written only once PopupMenu has returned, so its place in the log relative to "ran ..."
      // shows whether the handler ran before that.
      log.push_back("returned");
    });
  }
};

class BackendContract : public ::testing::Test {
 protected:
  BackendContract() : driver(MakeContractDriver()), native(driver->Native()) {
    native.SetEvents(&events);
  }
  // Also runs after tests that never made the window or destroyed it already, which relies on the
  // back end ignoring unknown handles. The events are detached last because the recorder is a
  // member declared after the driver and so is destroyed before it.
  ~BackendContract() override {
    native.StopTimer(kTimer);
    native.StopTimer(kOtherTimer);
    native.DestroyWindow(kWindow);
    driver->Wait(0);
    native.SetEvents(nullptr);
  }
  void Create() {
    native.CreateWindow(kWindow, SmallForm(), {kLabel, kCheck, kOption, kButton, kTimer});
  }
  // Lets events run until the condition holds, at most ten seconds of the back end's clock.
  bool WaitFor(const std::function<bool()>& done) {
    // Makes at most 500 waits of 20 ms, and none when the condition holds at once. The condition
    // is evaluated again for the result, so it must be free of side effects.
    for (int waited = 0; waited < 10000 && !done(); waited += 20) driver->Wait(20);
    return done();
  }
  // The icon's owner is a control's handle, not the window's; together with the id it names the
  // icon in later calls.
  static TrayIconData Record(int control, std::uint32_t id, const std::string& tip) {
    TrayIconData d;
    d.cbSize = 88;
    d.hWnd = control;
    d.uID = id;
    d.uFlags = 4;  // the tip alone: no picture needed
    d.uCallbackMessage = kWmMouseMove;
    // Longer tips are cut to 63 bytes; "CPU Usage: 5%" takes 13.
    std::copy_n(tip.begin(), std::min<std::size_t>(tip.size(), 63), d.szTip.begin());
    return d;
  }

  // The declaration order matters: native refers to an object reached through the driver, so the
  // driver must be initialised first.
  std::unique_ptr<ContractDriver> driver;
  Backend& native;
  EventRecorder events;
};

TEST_F(BackendContract, ScreenFactsArePositiveAndTheWorkAreaLiesOnTheScreen) {
  EXPECT_GT(native.TwipsPerPixelX(), 0);
  EXPECT_GT(native.TwipsPerPixelY(), 0);
  EXPECT_GT(native.ScreenWidthTwips(), 0);
  EXPECT_GT(native.ScreenHeightTwips(), 0);
  EXPECT_GT(native.PictureScale(), 0);
  // Starting values that fail the checks below, so a WorkArea that fills in nothing does not pass.
  double left = -1, top = -1, width = 0, height = 0;
  native.WorkArea(left, top, width, height);
  EXPECT_GE(left, 0);
  EXPECT_GE(top, 0);
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  EXPECT_LE(left + width, native.ScreenWidthTwips());
  EXPECT_LE(top + height, native.ScreenHeightTwips());
}

TEST_F(BackendContract, ANewWindowHasItsClientCornerAtTheLayoutsPlaceOrIsCentred) {
  // One pixel in twips is the tolerance, since positions are rounded to whole pixels.
  const double tx = native.TwipsPerPixelX(), ty = native.TwipsPerPixelY();
  for (const bool centred : {false, true}) {
    SCOPED_TRACE(centred ? "centred" : "placed");
    FormLayout layout = SmallForm();
    layout.centerOnScreen = centred;
    native.CreateWindow(kWindow, layout, {kLabel, kCheck, kOption, kButton, kTimer});
    double left, top, width, height;
    native.WindowRect(kWindow, left, top, width, height);
    if (centred) {
      EXPECT_NEAR(left + width / 2, native.ScreenWidthTwips() / 2, tx);
      EXPECT_NEAR(top + height / 2, native.ScreenHeightTwips() / 2, ty);
    } else {
      // The frame lies around the client area, whose corner is at the layout's place.
      const double frameX = width - layout.clientWidth, frameY = height - layout.clientHeight;
      // With a width of 3120 twips, for example, the frame takes 120 in all, so the outer left
      // edge must lie between 1380 and 1500, give or take a pixel. How the frame is split between
      // the two sides is left open.
      EXPECT_LE(left, layout.clientLeft + tx);
      EXPECT_GE(left, layout.clientLeft - frameX - tx);
      EXPECT_LE(top, layout.clientTop + ty);
      EXPECT_GE(top, layout.clientTop - frameY - ty);
    }
    // Frees the handle, as the next round creates a window under the same number.
    native.DestroyWindow(kWindow);
  }
}

TEST_F(BackendContract, TheCaptionIsTheLayoutsUntilTheRuntimeSetsAnother) {
  Create();
  EXPECT_EQ(driver->Caption(kWindow), "Contract");
  // Text outside ASCII, so the caption must also survive the back end's conversion of characters.
  native.SetCaption(kWindow, "Настройки");
  EXPECT_EQ(driver->Caption(kWindow), "Настройки");
}

TEST_F(BackendContract, NoEventNamesADestroyedWindowOrItsControls) {
  Create();
  native.SetVisible(kWindow, true);
  // The activation has to arrive before the log is cleared; a late one would otherwise look like
  // an event from the destroyed window.
  ASSERT_TRUE(WaitFor([&] { return events.Saw("activate 1"); }));
  events.log.clear();
  driver->UserClickLater(kButton);  // on its way when the window goes
  native.DestroyWindow(kWindow);
  driver->Wait(100);
  // The message after << is evaluated only when the check fails, that is when the log has an
  // entry, so front() is not called on an empty log.
  EXPECT_TRUE(events.log.empty()) << events.log.front();
}

// "A back end without an accessibility layer ignores it."
TEST_F(BackendContract, AccessibleTextReachesTheAccessibilityLayerWhereThereIsOne) {
  Create();
  native.SetAccessibleText(kWindow, "CPU usage", "CPU Usage: 37%");
  native.SetAccessibleText(kCheck, "One", "");
  std::string name, description;
  // Without an accessibility layer the test ends here as passed; the calls above have then shown
  // only that the text is accepted.
  if (!driver->Accessible(kWindow, name, description)) return;
  EXPECT_EQ(name, "CPU usage");
  EXPECT_EQ(description, "CPU Usage: 37%");
  ASSERT_TRUE(driver->Accessible(kCheck, name, description));
  EXPECT_EQ(name, "One");
  // The string still holds the window's description from the call before, so an empty result must
  // really have been written.
  EXPECT_EQ(description, "");
}

TEST_F(BackendContract, AWindowIsMadeHiddenWithItsLayoutStateAndShownWhenTold) {
  Create();
  EXPECT_FALSE(driver->Shown(kWindow));
  EXPECT_EQ(driver->Text(kLabel), "5%");
  EXPECT_EQ(driver->Value(kCheck), 2);
  EXPECT_EQ(driver->Value(kOption), 1);
  double left, top, width, height;
  native.WindowRect(kWindow, left, top, width, height);
  EXPECT_GE(width, 3000 - native.TwipsPerPixelX());  // the client area at least
  EXPECT_GE(height, 1500 - native.TwipsPerPixelY());

  native.SetVisible(kWindow, true);
  EXPECT_TRUE(driver->Shown(kWindow));
  // Activation may come through the native event queue, hence the wait instead of a check right
  // after SetVisible.
  EXPECT_TRUE(WaitFor([&] { return events.Count("activate 1") > 0; })) << "no OnActivate";
  native.SetVisible(kWindow, false);
  EXPECT_FALSE(driver->Shown(kWindow));
  // The window was hidden just above, so being shown now can only come from SetTopmost.
  native.SetTopmost(kWindow);
  EXPECT_TRUE(driver->Shown(kWindow)) << "topmost also shows";
}

TEST_F(BackendContract, MoveWindowPlacesTheOuterCornerOnWholePixels) {
  Create();
  // This position is for the outer corner, frame included, unlike clientLeft and clientTop in the
  // layout, which place the client area.
  native.MoveWindow(kWindow, 1500, 750);
  double left, top, width, height;
  native.WindowRect(kWindow, left, top, width, height);
  EXPECT_NEAR(left, 1500, native.TwipsPerPixelX());
  EXPECT_NEAR(top, 750, native.TwipsPerPixelY());
}

TEST_F(BackendContract, ValuesAndTextsChangeOnlyWhenTheRuntimeSetsThem) {
  Create();
  native.SetVisible(kWindow, true);
  driver->UserClick(kCheck);
  driver->UserClick(kOption);
  driver->UserClick(kButton);
  // The button was clicked last, so once its event is in, those of the check box and the option
  // button are expected too and can be counted without a further wait.
  EXPECT_TRUE(WaitFor([&] { return events.Count("click 5") > 0; }));
  EXPECT_EQ(events.Count("click 3"), 1);
  EXPECT_EQ(events.Count("click 4"), 1);
  EXPECT_EQ(driver->Value(kCheck), 2) << "a click is reported, never applied";
  EXPECT_EQ(driver->Value(kOption), 1);

  // The box starts at 2, so the first 0 is a real change, and the final pair checks the way back
  // from 2 to 0.
  const std::vector<std::pair<int, int>> values{{0, 0}, {1, 1}, {2, 2}, {0, 0}};
  for (auto [set, shown] : values) {
    native.SetValue(kCheck, set);
    EXPECT_EQ(driver->Value(kCheck), shown) << "check box set to " << set;
  }
  native.SetValue(kOption, 0);
  EXPECT_EQ(driver->Value(kOption), 0);
  native.SetValue(kOption, 1);
  EXPECT_EQ(driver->Value(kOption), 1);
  native.SetText(kLabel, "CPU: 100%");
  EXPECT_EQ(driver->Text(kLabel), "CPU: 100%");
}

TEST_F(BackendContract, ACloseRequestIsReportedAndTheWindowStays) {
  Create();
  native.SetVisible(kWindow, true);
  driver->UserClose(kWindow);
  EXPECT_TRUE(WaitFor([&] { return events.Count("close 1") > 0; }));
  EXPECT_TRUE(driver->Shown(kWindow));
}

TEST_F(BackendContract, UnknownAndDestroyedHandlesAreIgnored) {
  Create();
  native.DestroyWindow(kWindow);
  driver->Wait(0);
  // A handle that was valid once and one that never existed must behave alike.
  for (int handle : {kWindow, kUnknown}) {
    native.SetVisible(handle, true);
    native.SetCaption(handle, "x");
    native.MoveWindow(handle, 15, 15);
    native.SetTopmost(handle);
    // Nonzero on purpose: WindowRect has to write four zeros for a handle it does not know, not
    // leave the caller's values alone.
    double left = 1, top = 1, width = 1, height = 1;
    native.WindowRect(handle, left, top, width, height);
    EXPECT_EQ(std::vector<double>({left, top, width, height}), std::vector<double>(4, 0.0))
        << "handle " << handle;
    native.DestroyWindow(handle);
  }
  // The label and the check box went with their window, so their handles must be dead as well,
  // though only the window was destroyed by name.
  for (int handle : {kLabel, kCheck, kUnknown}) {
    native.SetValue(handle, 1);
    native.SetText(handle, "x");
    native.Repaint(handle, Canvas(4, 4));
    native.SetAccessibleText(handle, "x", "y");
  }
  native.SetAccessibleText(kWindow, "x", "y");
  native.StopTimer(kUnknown);
  driver->Wait(50);
  EXPECT_TRUE(events.log.empty()) << events.log.front();
}

TEST_F(BackendContract, ATimerTicksUntilStoppedAndAZeroIntervalStopsIt) {
  native.StartTimer(kTimer, 20);
  ASSERT_TRUE(WaitFor([&] { return events.Count("timer 6") >= 2; }));
  native.StopTimer(kTimer);
  // Lets a tick that was already queued come through before the log is cleared. The 200 ms after
  // that would hold about ten ticks of a timer still running.
  driver->Wait(0);
  events.log.clear();
  driver->Wait(200);
  EXPECT_EQ(events.Count("timer 6"), 0) << "ticked after StopTimer";

  native.StartTimer(kTimer, 20);
  ASSERT_TRUE(WaitFor([&] { return events.Count("timer 6") >= 1; }));
  native.StartTimer(kTimer, 0);
  // This timer was never started, so a negative interval must not start one either, while the zero
  // above has to stop a running one.
  native.StartTimer(kOtherTimer, -5);
  driver->Wait(0);
  events.log.clear();
  driver->Wait(200);
  EXPECT_TRUE(events.log.empty()) << "interval 0 or less must stop: " << events.log.front();
}

TEST_F(BackendContract, ATickMayStopItsOwnTimer) {
  EventRecorder stopper;
  stopper.onTimer = [this](int timer) { native.StopTimer(timer); };
  // The fixture's recorder is put back at the end, because this one is local and must not stay
  // registered after the test returns.
  native.SetEvents(&stopper);
  native.StartTimer(kTimer, 20);
  ASSERT_TRUE(WaitFor([&] { return stopper.Count("timer 6") >= 1; }));
  driver->Wait(200);
  EXPECT_EQ(stopper.Count("timer 6"), 1);
  native.SetEvents(&events);
}

TEST_F(BackendContract, OneTrayIconNamedByItsControlAndId) {
  Create();
  const TrayIconData icon = Record(kLabel, 1, "CPU Usage: 5%");
  // Every refusal below must also leave the state untouched: the Modify with the right control and
  // id still succeeds after the rejected adds, modifies and delete. Control and id must both
  // match; either alone is not enough.
  EXPECT_FALSE(native.NotifyIcon(TrayOp::Modify, icon)) << "no icon yet";
  EXPECT_FALSE(native.NotifyIcon(TrayOp::Delete, icon)) << "no icon yet";
  ASSERT_TRUE(native.NotifyIcon(TrayOp::Add, icon));
  EXPECT_FALSE(native.NotifyIcon(TrayOp::Add, icon)) << "a second add";
  EXPECT_FALSE(native.NotifyIcon(TrayOp::Add, Record(kCheck, 2, "other"))) << "a second icon";
  EXPECT_FALSE(native.NotifyIcon(TrayOp::Modify, Record(kCheck, 1, "other control")));
  EXPECT_FALSE(native.NotifyIcon(TrayOp::Modify, Record(kLabel, 2, "other id")));
  EXPECT_FALSE(native.NotifyIcon(TrayOp::Delete, Record(kCheck, 1, "")));
  EXPECT_TRUE(native.NotifyIcon(TrayOp::Modify, Record(kLabel, 1, "CPU Usage: 6%")));
  EXPECT_TRUE(native.NotifyIcon(TrayOp::Delete, icon));
  EXPECT_FALSE(native.NotifyIcon(TrayOp::Delete, icon)) << "deleted already";
  EXPECT_FALSE(native.NotifyIcon(TrayOp::Modify, icon)) << "deleted already";
  EXPECT_TRUE(native.NotifyIcon(TrayOp::Add, icon)) << "a new add after the delete";
  EXPECT_TRUE(native.NotifyIcon(TrayOp::Delete, icon));
}

TEST_F(BackendContract, ATickMayRestartItsOwnTimer) {
  EventRecorder restarter;
  // Each tick replaces the 20 ms timer with a 30 ms one from inside its own handler. Three ticks
  // are asked for, so at least two of them come from a timer restarted this way.
  restarter.onTimer = [this](int timer) { native.StartTimer(timer, 30); };
  native.SetEvents(&restarter);
  native.StartTimer(kTimer, 20);
  EXPECT_TRUE(WaitFor([&] { return restarter.Count("timer 6") >= 3; }));
  native.StopTimer(kTimer);
  native.SetEvents(&events);
}

// A handler may pump (the program's DoEvents): events that wait run inside it, before it returns.
TEST_F(BackendContract, PumpEventsFromInsideAHandlerRunsTheEventsThatWait) {
  Create();
  native.SetVisible(kWindow, true);
  bool clickedInside = false;
  events.onTimer = [&](int timer) {
    // Stopped first, so that the pumping below cannot run this handler again inside itself.
    native.StopTimer(timer);
    driver->UserClickLater(kButton);
    // Bounded, so a back end that never delivers the click from inside a handler fails the test
    // instead of hanging it.
    for (int pumps = 0; pumps < 1000 && !events.Saw("click 5"); ++pumps) native.PumpEvents();
    clickedInside = events.Saw("click 5");
  };
  native.StartTimer(kTimer, 20);
  ASSERT_TRUE(WaitFor([&] { return events.Saw("timer 6"); }));
  EXPECT_TRUE(clickedInside);
  // The click handled by the inner pump must not be delivered a second time by the outer one.
  EXPECT_EQ(events.Count("click 5"), 1);
}

// The box holds up its caller until the user answers, while timers tick and their handlers
// pump as they please.
TEST_F(BackendContract, AMessageBoxWaitsForTheUserWhileEventsFlowAndHandlersPump) {
  Create();
  native.SetVisible(kWindow, true);
  std::string text, title;
  int ticksWhileOpen = 0;
  bool answered = false;
  events.onTimer = [&](int) {
    // Ticks before the box is up do not count. OpenBox also fills in the text and title that are
    // compared after the box has closed.
    if (!driver->OpenBox(text, title)) return;
    ++ticksWhileOpen;
    native.PumpEvents();
    // Answers on ticks 3, 103, 203 and so on, so at least three ticks have run with the box open
    // before it can close.
    if (ticksWhileOpen % 100 == 3) {  // asked again now and then, should an answer be lost
      answered = true;
      driver->AnswerBox();
    }
  };
  native.StartTimer(kTimer, 20);
  // Blocks until the timer handler above has answered the box, so the timer must be running before
  // this call.
  native.MessageBox("Error while retrieving CPU usage", "Contract");
  native.StopTimer(kTimer);
  EXPECT_TRUE(answered) << "returned before the user answered";
  EXPECT_GE(ticksWhileOpen, 3);
  EXPECT_EQ(text, "Error while retrieving CPU usage");
  EXPECT_EQ(title, "Contract");
  EXPECT_FALSE(driver->OpenBox(text, title)) << "still open after it returned";
}

TEST_F(BackendContract, APopupMenuReturnsTheChosenItemOrNothingWhenDismissed) {
  Create();
  const MenuItem menu = SmallMenu();
  for (const std::string name : {"mnuSettings", "mnuExit", "mnuGraph", "mnuLarge", ""}) {
    // The choice is arranged beforehand because PopupMenu does not return until the menu is
    // closed. The empty name dismisses the menu, and the empty string is then also the expected
    // result.
    driver->ChooseInNextMenu(menu, name);
    EXPECT_EQ(native.PopupMenu(kWindow, menu), name) << "chosen: " << name;
    driver->Wait(0);
  }
}

// The runtime's promise on the back end's menu: Form::PopupMenu returns after the chosen
// item's handler ran, from a plain call and from the notification icon's menu alike.
TEST_F(BackendContract, APopupMenuReturnsAfterTheChosenHandlerRan) {
  std::vector<std::string> log;
  Application app(native, AppFacts{"", "contract", "Contract", 1, 0, 0});
  MenuForm form(app, log);
  form.Load();
  driver->ChooseInNextMenu(SmallMenu(), "mnuSettings");
  form.PopupMenu("mnuPopup");
  // Checked without waiting for events, since the handler must have run by the time PopupMenu
  // returns. "returned" is absent because the menu was opened directly and not through the label.
  EXPECT_EQ(log, std::vector<std::string>{"ran mnuSettings"});
}

// Hosts that draw the icon's menu themselves get it through SetTrayMenu; shells that send the
// clicks get the program's own pop-up. Either way the choice runs its handler under the
// button release that opened the menu.
TEST_F(BackendContract, AChoiceInTheTrayMenuRunsItsHandlerUnderTheButtonRelease) {
  std::vector<std::string> log;
  Application app(native, AppFacts{"", "contract", "Contract", 1, 0, 0});
  MenuForm form(app, log);
  form.Load();
  form.ExportTrayMenu("mnuPopup");
  // The form was loaded through the runtime, so the label's handle is asked for; kLabel holds only
  // for windows made by Create().
  const TrayIconData icon = Record(form.control("lblText").Handle(), 1, "CPU Usage: 5%");
  ASSERT_TRUE(native.NotifyIcon(TrayOp::Add, icon));
  form.menu("mnuGraph").checked = false;  // given again after a change
  form.menu("mnuLarge").checked = true;
  form.ExportTrayMenu("mnuPopup");
  driver->Wait(0);
  driver->ChooseFromTray(form.menu("mnuPopup"), "mnuGraph");
  // "returned" is the last entry of a complete run. A handler that ran only after the menu call
  // had returned would give the two entries in the wrong order.
  EXPECT_TRUE(WaitFor([&] { return !log.empty() && log.back() == "returned"; }));
  EXPECT_EQ(log, (std::vector<std::string>{"ran mnuGraph", "returned"}));
  EXPECT_TRUE(native.NotifyIcon(TrayOp::Delete, icon));
}

TEST_F(BackendContract, TrayHostPresenceIsReportedOnlyWhereTheAreaCanBeMissing) {
  Create();
  const TrayIconData icon = Record(kLabel, 1, "CPU Usage: 5%");
  // Counts every report whatever its control or state; an entry such as "host 2 0" names the
  // control that owns the icon, then 0 for a missing area or 1 for a present one.
  auto reports = [&] {
    return std::count_if(events.log.begin(), events.log.end(),
                         [](const std::string& e) { return e.rfind("host ", 0) == 0; });
  };
  if (!driver->TrayHostCanBeMissing()) {
    ASSERT_TRUE(native.NotifyIcon(TrayOp::Add, icon));
    driver->SetTrayHost(true);  // the shell made anew
    driver->Wait(200);
    // The icon was added before the shell was made anew, so a successful Modify shows that the
    // back end still has it without a second Add from the program.
    EXPECT_TRUE(native.NotifyIcon(TrayOp::Modify, Record(kLabel, 1, "CPU Usage: 6%")));
    EXPECT_EQ(reports(), 0) << "a shell that is always there never reports it";
    EXPECT_TRUE(native.NotifyIcon(TrayOp::Delete, icon));
    return;
  }
  driver->SetTrayHost(false);
  // Adding succeeds even with no area to show the icon in; its absence is reported through an
  // event, not through the result. Modify below follows the same rule.
  ASSERT_TRUE(native.NotifyIcon(TrayOp::Add, icon));
  ASSERT_TRUE(WaitFor([&] { return events.Saw("host 2 0"); })) << "no word of the missing area";
  EXPECT_TRUE(native.NotifyIcon(TrayOp::Modify, Record(kLabel, 1, "CPU Usage: 6%")));
  driver->SetTrayHost(true);
  ASSERT_TRUE(WaitFor([&] { return events.Saw("host 2 1"); })) << "no word of the new area";
  // One report for each change: gone, then back. Repeated reports of the same state would raise
  // the count.
  EXPECT_EQ(reports(), 2);
  EXPECT_TRUE(native.NotifyIcon(TrayOp::Delete, icon));
}

TEST_F(BackendContract, TheEndOfTheSessionIsReported) {
  Create();
  driver->EndSession();
  // Only the report is checked; what the program does at the end of a session is not the back
  // end's part.
  EXPECT_TRUE(WaitFor([&] { return events.Saw("session end"); }));
}

}  // namespace
}  // namespace vel::test
