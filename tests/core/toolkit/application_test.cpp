/*
 * Exercises the application object against a scripted backend whose clock and input the tests
 * control. A test binds handlers on a form, loads or shows it, then queues input and delivers it,
 * or advances the clock to fire timers. Most of the checks concern nesting: pumping events, a
 * message box and a popup menu all let other handlers run before they return, so the recorded
 * traces matter more than the final state. Ending the application is the opposite case, after
 * which no queued, timed or direct event may reach a handler.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/toolkit/test_form.h"

namespace vel::test {
namespace {

class ApplicationTest : public ::testing::Test, public ToolkitTest {
 protected:
  // Built from the app of the ToolkitTest base, which exists by now because base classes are
  // constructed before members.
  TestForm form{app};
  std::vector<std::string> trace;
};

TEST_F(ApplicationTest, FactsComeFromTheProgramAndTheScreen) {
  EXPECT_EQ(app.Facts().directory, "/opt/velmora");
  EXPECT_EQ(app.Facts().exeName, "velmora");
  EXPECT_EQ(app.Facts().title, "Velmora");
  EXPECT_EQ(app.Facts().revision, 3);
  EXPECT_EQ(app.TwipsPerPixelX(), 15);
  EXPECT_EQ(app.ScreenWidth(), 1024 * 15);
  EXPECT_EQ(app.ScreenHeight(), 768 * 15);
  // The last two arguments are twips per pixel across and down. They differ so that a swap would
  // show: 1920 * 10 = 19200 and 1080 * 12 = 12960.
  backend.SetScreen(1920, 1080, 10, 12);
  EXPECT_EQ(app.TwipsPerPixelY(), 12);
  EXPECT_EQ(app.ScreenWidth(), 19200);
  EXPECT_EQ(app.ScreenHeight(), 12960);
}

TEST_F(ApplicationTest, DoEventsReentersHandlers) {
  form.BindClick("cmdOK", [&] {
    trace.push_back("ok begins");
    app.DoEvents();
    trace.push_back("ok ends");
  });
  form.BindClick("lblText", [&] { trace.push_back("label"); });
  form.Show();
  backend.Click("FrmTest", "cmdOK");
  backend.Click("FrmTest", "lblText");
  // Both clicks are already waiting when delivery starts. The first handler's DoEvents takes the
  // second click from the queue, so "label" lands between the two "ok" entries.
  backend.Deliver();
  EXPECT_EQ(trace, (std::vector<std::string>{"ok begins", "label", "ok ends"}));
}

TEST_F(ApplicationTest, PumpInsideATickRunsOnlyWhatIsAlreadyDue) {
  TestForm other(app, SampleLayout("FrmOther"));
  TestForm late(app, SampleLayout("FrmLate"));
  form.BindTick("Timer1", [&] {
    trace.push_back("form " + std::to_string(backend.Now()));
    app.DoEvents();
    trace.push_back("form done " + std::to_string(backend.Now()));
  });
  other.BindTick("Timer1", [&] { trace.push_back("other " + std::to_string(backend.Now())); });
  late.BindTick("Timer1", [&] { trace.push_back("late " + std::to_string(backend.Now())); });
  form.Load();
  other.Load();
  late.Load();
  // Moves the late timer from one second to 1500 ms, so it is not yet due when the pump runs at
  // 1000.
  late.timer("Timer1").SetInterval(1500);
  backend.Advance(1000);
  // The other form's tick, due at the same moment, runs inside the pump; the late one waits.
  EXPECT_EQ(trace, (std::vector<std::string>{"form 1000", "other 1000", "form done 1000"}));
  // Pumping must not move the clock, or timers that are not due would fire early inside another
  // tick.
  EXPECT_EQ(backend.Now(), 1000);
  backend.Advance(500);
  EXPECT_EQ(trace.back(), "late 1500");
}

TEST_F(ApplicationTest, MessageBoxIsTitledWithTheApplicationAndKeepsEventsFlowing) {
  int ticks = 0;
  int openDuringTick = -1;
  form.BindTick("Timer1", [&] {
    ++ticks;
    openDuringTick = backend.openMessageBoxes;
  });
  form.Load();
  // Runs while the box is open: moving the clock by 2000 ms fires the one-second timer twice
  // before MsgBox returns.
  backend.onMessageBox = [&](const std::string&, const std::string&) { backend.Advance(2000); };
  app.MsgBox("Error while retrieving CPU usage");
  ASSERT_EQ(backend.messageBoxes.size(), 1u);
  EXPECT_EQ(backend.messageBoxes[0].first, "Error while retrieving CPU usage");
  EXPECT_EQ(backend.messageBoxes[0].second, "Velmora");
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(openDuringTick, 1);
}

TEST(ApplicationTitle, MessageBoxNeverGetsAnEmptyTitle) {
  struct Case {
    std::string title, exeName, expected;
  };
  // The title falls back in order: the application's title, then the exe name, then the fixed word
  // "Message".
  for (const Case& c :
       {Case{"Velmora", "velmora", "Velmora"}, Case{"", "vm", "vm"}, Case{"", "", "Message"}}) {
    HeadlessBackend backend;
    Application app(backend, AppFacts{"/opt", c.exeName, c.title});
    app.MsgBox("text");
    ASSERT_EQ(backend.messageBoxes.size(), 1u);
    EXPECT_EQ(backend.messageBoxes[0].second, c.expected);
  }
}

TEST_F(ApplicationTest, PopupMenuReturnsAfterTheChosenHandlerRan) {
  int openInHandler = -1;
  form.BindClick("MenuGraph", [&] {
    trace.push_back("graph");
    openInHandler = backend.openPopups;
  });
  backend.menuAnswers.push_back([&](const MenuItem&) {
    trace.push_back("menu open");
    return std::string("MenuGraph");
  });
  // No Deliver is needed: the chosen handler runs inside this call, after the menu has closed and
  // before "returned" is recorded.
  form.PopupMenu("mnuPopup");
  trace.push_back("returned");
  EXPECT_EQ(trace, (std::vector<std::string>{"menu open", "graph", "returned"}));
  EXPECT_EQ(openInHandler, 0);  // the menu had closed
}

TEST_F(ApplicationTest, PopupMenuThatChoosesNothingRunsNothing) {
  int clicks = 0;
  // Handlers are bound even to mnuShow and mnuSep, so a zero count proves that these choices are
  // refused, not merely that nobody listened.
  for (const char* name : {"MenuGraph", "mnuShow", "mnuSep", "MenuExit"}) {
    form.BindClick(name, [&] { ++clicks; });
  }
  form.PopupMenu("mnuPopup");  // no answer queued: dismissed
  backend.menuAnswers.push_back([](const MenuItem&) { return std::string(); });
  backend.menuAnswers.push_back([](const MenuItem&) { return std::string("mnuShow"); });
  backend.menuAnswers.push_back([](const MenuItem&) { return std::string("mnuSep"); });
  backend.menuAnswers.push_back([](const MenuItem&) { return std::string("NoSuchItem"); });
  // One call for each queued answer; with the dismissed menu above that makes the five popups
  // expected below.
  for (int i = 0; i < 4; ++i) form.PopupMenu("mnuPopup");
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(backend.popups, 5);
}

TEST_F(ApplicationTest, PopupShowsTheCheckMarksOfTheFormsMenu) {
  form.menu("MenuGraph").checked = true;
  form.menu("MenuNumber").checked = false;
  // Both start at the opposite of the expected value, so the test also fails if the menu callback
  // never runs.
  bool graphChecked = false, numberChecked = true;
  backend.menuAnswers.push_back([&](const MenuItem& menu) {
    graphChecked = menu.items[0].items[0].checked;
    numberChecked = menu.items[0].items[1].checked;
    return std::string();
  });
  form.PopupMenu("mnuPopup");
  EXPECT_TRUE(graphChecked);
  EXPECT_FALSE(numberChecked);
}

TEST_F(ApplicationTest, TicksRunWhileThePopupIsOpen) {
  int ticks = 0;
  form.BindTick("Timer1", [&] { ++ticks; });
  form.Load();
  backend.menuAnswers.push_back([&](const MenuItem&) {
    backend.Advance(3000);
    return std::string();
  });
  form.PopupMenu("mnuPopup");
  EXPECT_EQ(ticks, 3);
}

TEST_F(ApplicationTest, TrayCallbackRunsTheReceivingControlsMouseMove) {
  std::vector<double> moves;
  form.BindMouseMove("picGraph", [&](double x) { moves.push_back(x); });
  TrayIconData data;
  // The handle decides which control gets the callback, here the picture whose mouse-move handler
  // is bound above.
  data.hWnd = form.picture("picGraph").Handle();
  data.uCallbackMessage = kWmMouseMove;
  ASSERT_TRUE(app.Native().NotifyIcon(TrayOp::Add, data));
  backend.TrayMessage(kWmRButtonUp);
  backend.TrayMessage(kWmLButtonUp);
  backend.Deliver();
  // The mouse message number arrives as the x position in pixels and is converted to twips: 517,
  // right button up, gives 7755 and 514, left button up, gives 7710. A handler has to divide by
  // twips per pixel to get the message back.
  EXPECT_EQ(moves, (std::vector<double>{517 * 15.0, 514 * 15.0}));
}

TEST_F(ApplicationTest, EndStopsEveryHandler) {
  int runs = 0;
  form.BindTick("Timer1", [&] { ++runs; });
  form.BindClick("cmdOK", [&] { ++runs; });
  form.onActivate = [&] { ++runs; };
  form.Show();
  backend.Click("FrmTest", "cmdOK");
  // The activation and the click are still pending here and the timer has not fired, so the count
  // of 0 below covers events queued before the end as well as later ones.
  app.End();
  EXPECT_TRUE(app.Ended());
  EXPECT_TRUE(backend.ended);
  backend.Advance(5000);
  backend.Deliver();
  form.check("Check1").SetValue(0);
  // Goes straight to the control instead of through the backend's queue, so the handler must be
  // blocked on this path too.
  form.control("cmdOK").UserClick();
  app.MsgBox("too late");
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(backend.messageBoxes.empty());
  EXPECT_EQ(backend.LogOf("End").size(), 1u);
}

TEST_F(ApplicationTest, EndFromInsideAHandlerStopsTheRest) {
  TestForm other(app, SampleLayout("FrmOther"));
  int otherTicks = 0;
  form.BindTick("Timer1", [&] { app.End(); });
  other.BindTick("Timer1", [&] { ++otherTicks; });
  form.Load();
  other.Load();  // due at the same moment, after the first
  // Both ticks are due at 1000 and the first one ends the application, so being due already is not
  // enough for the second to run.
  backend.Advance(1000);
  EXPECT_EQ(otherTicks, 0);
}

}  // namespace
}  // namespace vel::test
