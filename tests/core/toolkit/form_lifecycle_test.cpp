/*
 * Follows forms through loading, showing, hiding and unloading, and checks that events and
 * references from an ended instance do nothing. A form loads by itself when its contents or window
 * properties are first used, and a reload builds new controls with new handles from the layout.
 * The back end queues clicks, closes and activations until Deliver, which lets a test change the
 * form while an event is on its way. Several tests end a form from inside its own handlers, where
 * the order of these steps matters most.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/core/toolkit/test_form.h"

namespace vel::test {
namespace {

class FormLifecycle : public ::testing::Test, public ToolkitTest {
 protected:
  TestForm form{app};
};

// shows marks the touches that also make the window visible; the others load the form and leave it
// hidden.
struct Touch {
  std::string name;
  std::function<void(TestForm&)> touch;
  bool shows = false;
};

TEST(FormLoad, AnyTouchLoadsTheFormOnce) {
  const std::vector<Touch> touches = {
      {"Load", [](TestForm& f) { f.Load(); }},
      {"Show", [](TestForm& f) { f.Show(); }, true},
      {"Hide", [](TestForm& f) { f.Hide(); }},
      {"Caption", [](TestForm& f) { f.Caption(); }},
      {"SetCaption", [](TestForm& f) { f.SetCaption("x"); }},
      {"Left", [](TestForm& f) { f.Left(); }},
      {"Height", [](TestForm& f) { f.Height(); }},
      {"Move", [](TestForm& f) { f.Move(0, 0); }},
      {"SetTop", [](TestForm& f) { f.SetTop(0); }},
      {"SetTopmost", [](TestForm& f) { f.SetTopmost(); }, true},
      {"TimerInterval", [](TestForm& f) { f.timer("Timer1").SetInterval(250); }},
      {"LabelCaption", [](TestForm& f) { f.label("lblText").Caption(); }},
      {"CheckValue", [](TestForm& f) { f.check("Check1").Value(); }},
      {"menu", [](TestForm& f) { f.menu("MenuGraph"); }},
  };
  for (const Touch& t : touches) {
    SCOPED_TRACE(t.name);
    ToolkitTest env;
    TestForm form(env.app);
    ASSERT_FALSE(form.Loaded());
    // Loaded and Handle must not load the form themselves, or the state before the touch could not
    // be checked.
    EXPECT_EQ(form.Handle(), 0);
    t.touch(form);
    // The second touch meets a loaded form and must not run the load handler or create the window
    // again.
    t.touch(form);
    EXPECT_TRUE(form.Loaded());
    EXPECT_EQ(form.loads, 1);
    EXPECT_EQ(env.backend.created["FrmTest"], 1);
    EXPECT_EQ(form.Visible(), t.shows);
    EXPECT_EQ(env.backend.Visible("FrmTest"), t.shows);
  }
}

TEST_F(FormLifecycle, LoadLeavesItHiddenWithItsTimersRunning) {
  int ticks = 0;
  form.BindTick("Timer1", [&] { ++ticks; });
  form.Load();
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(backend.Visible("FrmTest"));
  backend.Advance(3000);
  EXPECT_EQ(ticks, 3);
}

TEST_F(FormLifecycle, NestedTouchesDuringLoadDoNotLoadAgain) {
  TestForm other(app, SampleLayout("FrmOther"));
  std::string seen;
  // Each load touches the other form; the first one is already counted as loaded.
  form.onLoad = [&] { other.timer("Timer1").SetInterval(500); };
  other.onLoad = [&] {
    seen = form.label("lblText").Caption();
    form.timer("Timer1").SetInterval(700);
  };
  form.Show();
  EXPECT_EQ(form.loads, 1);
  EXPECT_EQ(other.loads, 1);
  EXPECT_EQ(seen, "0%");  // the controls exist before the load handler runs
  EXPECT_EQ(backend.TimerInterval("FrmTest", "Timer1"), 700);
  EXPECT_EQ(backend.TimerInterval("FrmOther", "Timer1"), 500);
  EXPECT_FALSE(other.Visible());
}

TEST_F(FormLifecycle, LoadHandlerMayUnloadItsOwnForm) {
  // Show loads first, so its window is gone by the time it would be made visible. Show has to
  // notice that and stop, without loading the form anew.
  form.onLoad = [&] { form.Unload(); };
  form.Show();
  EXPECT_FALSE(form.Loaded());
  EXPECT_FALSE(backend.Alive("FrmTest"));
}

TEST_F(FormLifecycle, ReloadStartsFromTheLayoutButKeepsTheFormsOwnFields) {
  form.Load();
  // The handles are kept so that the reloaded window and label can be shown to be new ones, not
  // the old ones with their values reset.
  const int oldWindow = form.Handle();
  const int oldLabel = form.label("lblText").Handle();
  form.label("lblText").SetCaption("42%");
  form.check("Check1").SetValue(0);
  form.option("Option2").SetValue(true);
  form.timer("Timer1").SetInterval(250);
  form.timer("Timer1").SetEnabled(false);
  form.picture("picGraph").Picture().Box(0, 0, 5, 5, kWhite);
  form.SetCaption("Changed");
  form.menu("MenuGraph").checked = true;
  form.ownField = 7;

  form.Unload();
  form.Load();

  EXPECT_EQ(form.loads, 2);
  EXPECT_NE(form.Handle(), oldWindow);
  EXPECT_NE(form.label("lblText").Handle(), oldLabel);
  EXPECT_EQ(form.label("lblText").Caption(), "0%");
  EXPECT_EQ(form.check("Check1").Value(), 1);
  EXPECT_TRUE(form.option("Option1").Value());
  EXPECT_FALSE(form.option("Option2").Value());
  EXPECT_EQ(form.timer("Timer1").Interval(), 1000);
  EXPECT_TRUE(form.timer("Timer1").Enabled());
  EXPECT_EQ(form.picture("picGraph").Picture().Pixel(0, 0), kBlack);
  EXPECT_EQ(form.Caption(), "Test");
  EXPECT_FALSE(form.menu("MenuGraph").checked);
  EXPECT_EQ(form.ownField, 7);
}

TEST_F(FormLifecycle, UnloadEndsWindowControlsAndTimers) {
  int ticks = 0;
  form.BindTick("Timer1", [&] { ++ticks; });
  form.Show();
  // Read before the unload and kept, because asking the form for its timer afterwards would load
  // it again.
  const int timer = form.timer("Timer1").Handle();
  EXPECT_TRUE(backend.TimerRunning(timer));
  form.Unload();
  EXPECT_EQ(form.queryUnloads, 1);
  EXPECT_FALSE(form.Loaded());
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.Handle(), 0);
  EXPECT_FALSE(backend.TimerRunning(timer));
  EXPECT_EQ(backend.destroyed["FrmTest"], 1);
  backend.Advance(5000);
  EXPECT_EQ(ticks, 0);
}

// A cancelled unload must leave everything running: the window stays visible and the timer is not
// stopped.
TEST_F(FormLifecycle, QueryUnloadCanCancel) {
  form.onQueryUnload = [](bool& cancel) { cancel = true; };
  form.Show();
  form.Unload();
  EXPECT_TRUE(form.Visible());
  EXPECT_TRUE(backend.Alive("FrmTest"));
  EXPECT_TRUE(backend.TimerRunning("FrmTest", "Timer1"));
}

TEST_F(FormLifecycle, UnloadingAnUnloadedFormDoesNothing) {
  // Unloading a form that was never loaded asks no question, so the count at the end is 1, from
  // the one real unload.
  form.Unload();
  form.Load();
  form.Unload();
  const auto logSize = backend.log.size();
  form.Unload();
  EXPECT_EQ(form.queryUnloads, 1);
  EXPECT_EQ(backend.log.size(), logSize);
  EXPECT_EQ(backend.destroyed["FrmTest"], 1);
}

TEST_F(FormLifecycle, CloseBoxGoesThroughTheUnloadHandler) {
  bool refuse = true;
  // refuse is captured by reference, so one handler first turns the close down and then lets it
  // through. Both attempts are counted.
  form.onQueryUnload = [&](bool& cancel) { cancel = refuse; };
  form.Show();
  backend.Close("FrmTest");
  backend.Deliver();
  EXPECT_TRUE(form.Loaded());
  refuse = false;
  backend.Close("FrmTest");
  backend.Deliver();
  EXPECT_FALSE(form.Loaded());
  EXPECT_EQ(form.queryUnloads, 2);
}

TEST_F(FormLifecycle, ShowIsActivatedByTheBackEnd) {
  form.Show();
  EXPECT_EQ(form.activations, 0);  // activation arrives as a native event
  backend.Deliver();
  EXPECT_EQ(form.activations, 1);
  form.Show();  // already visible: nothing new
  backend.Deliver();
  EXPECT_EQ(form.activations, 1);
  // Hiding does not unload. It does end the active state, so the next show brings a second
  // activation.
  form.Hide();
  EXPECT_TRUE(form.Loaded());
  EXPECT_FALSE(backend.Visible("FrmTest"));
  form.Show();
  backend.Deliver();
  EXPECT_EQ(form.activations, 2);
}

TEST_F(FormLifecycle, ActivationOfAWindowHiddenMeanwhileIsDropped) {
  form.Show();
  // The activation queued by Show is still waiting when the window is hidden, and must be dropped
  // on delivery.
  form.Hide();
  backend.Deliver();
  EXPECT_EQ(form.activations, 0);
}

TEST_F(FormLifecycle, SetTopmostShowsWithoutActivating) {
  form.SetTopmost();
  backend.Deliver();
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(form.activations, 0);
  const auto* w = backend.Window("FrmTest");
  EXPECT_TRUE(w->topmost);
  EXPECT_EQ(w->topmostCalls, 1);
}

TEST_F(FormLifecycle, ShowingAVisibleWindowBringsItForward) {
  // A window made visible by the topmost call was never activated; showing it again must reach
  // the back end (which brings it forward) instead of being taken for a no-op.
  form.SetTopmost();
  backend.Deliver();
  form.Show();
  // Exactly one entry: the topmost call makes the window visible without logging a Show, and the
  // later Show must not be skipped because the form already counts as visible.
  EXPECT_EQ(backend.LogOf("Show FrmTest").size(), 1u);
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(form.loads, 1);
}

TEST_F(FormLifecycle, StaleEventsForEndedHandlesAreIgnored) {
  int clicks = 0, ticks = 0;
  form.BindClick("cmdOK", [&] { ++clicks; });
  form.BindTick("Timer1", [&] { ++ticks; });
  form.Show();
  const int button = form.control("cmdOK").Handle();
  const int timer = form.timer("Timer1").Handle();
  const int window = form.Handle();
  // All three events are queued against the first instance and delivered after the reload. The
  // close is dropped as well: the single query comes from the explicit Unload below.
  backend.Click(button);
  backend.Activate(window);
  backend.Close(window);
  form.Unload();
  form.Load();  // the new instance has new handles: the old ones still mean nothing
  backend.Deliver();
  app.OnTimer(timer);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(form.activations, 0);
  EXPECT_EQ(form.queryUnloads, 1);
  EXPECT_TRUE(form.Loaded());
}

// The about window's OK button unloads its own form from the button's click handler; the
// handler's control must outlive the handler (a sanitizer build proves no freed memory is used).
TEST_F(FormLifecycle, HandlersMayUnloadTheirOwnForm) {
  form.BindClick("cmdOK", [&] { form.Unload(); });
  form.BindClick("Check1", [&] { form.Unload(); });
  form.BindClick("Option2", [&] { form.Unload(); });
  form.BindTick("Timer1", [&] { form.Unload(); });

  const std::vector<std::pair<std::string, std::function<void()>>> ways = {
      {"user click on a button",
       [&] {
         backend.Click("FrmTest", "cmdOK");
         backend.Deliver();
       }},
      {"check box set from code", [&] { form.check("Check1").SetValue(0); }},
      {"user click on a check box",
       [&] {
         backend.Click("FrmTest", "Check1");
         backend.Deliver();
       }},
      {"option button set from code", [&] { form.option("Option2").SetValue(true); }},
      {"timer tick", [&] { backend.Advance(1000); }},
  };
  for (const auto& [name, way] : ways) {
    SCOPED_TRACE(name);
    // Show loads a new instance for each way, back at the layout's values, so setting Check1 to 0
    // or selecting Option2 is a real change that runs the handler. The clock moves in the last way
    // alone, so the timer cannot end the form earlier.
    form.Show();
    way();
    EXPECT_FALSE(form.Loaded());
    EXPECT_FALSE(backend.Alive("FrmTest"));
  }
}

TEST_F(FormLifecycle, HandlerMayUnloadAndReloadItsOwnForm) {
  int ticks = 0;
  form.BindTick("Timer1", [&] { ++ticks; });
  form.BindClick("cmdOK", [&] {
    form.Unload();
    form.label("lblText").SetCaption("fresh");  // a touch loads the form anew
  });
  form.Show();
  // The old timer must end with its instance: if it lived on, the last Advance would count two
  // ticks instead of one.
  const int oldTimer = form.timer("Timer1").Handle();
  backend.Click("FrmTest", "cmdOK");
  backend.Deliver();
  EXPECT_TRUE(form.Loaded());
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.loads, 2);
  EXPECT_NE(form.timer("Timer1").Handle(), oldTimer);
  EXPECT_EQ(form.label("lblText").Caption(), "fresh");
  backend.Advance(1000);
  EXPECT_EQ(ticks, 1);  // only the new timer
}

TEST_F(FormLifecycle, TickThatUnloadsAnotherFormStopsItsDueTick) {
  TestForm other(app, SampleLayout("FrmOther"));
  int otherTicks = 0;
  // Both timers fall due at 1000 and this one goes first. The other form's tick is due at the same
  // moment but must not run once its form is unloaded. The ticks at 2000 and 3000 unload a form
  // that is already gone, which does nothing.
  form.BindTick("Timer1", [&] { other.Unload(); });
  other.BindTick("Timer1", [&] { ++otherTicks; });
  form.Load();
  other.Load();  // both due at 1000; this form's timer was started first
  backend.Advance(3000);
  EXPECT_EQ(otherTicks, 0);
  EXPECT_FALSE(other.Loaded());
}

TEST_F(FormLifecycle, StaleControlReferenceChangesNothing) {
  int clicks = 0;
  form.BindClick("Check1", [&] { ++clicks; });
  form.Show();
  // Kept across the unload only to prove it is inert until the outermost run returns.
  CheckBox* stale = nullptr;
  Timer* staleTimer = nullptr;
  form.BindClick("cmdOK", [&] {
    stale = &form.check("Check1");
    staleTimer = &form.timer("Timer1");
    form.Unload();
    // The layout value is 1, so on a live control setting 0 would run the click handler and reach
    // the back end. The pointers are used inside the handler alone.
    stale->SetValue(0);
    staleTimer->SetInterval(50);
    staleTimer->SetEnabled(true);
  });
  // Counted after Show, which has already started the timer, so a start caused by the stale
  // reference would show as a difference.
  const auto starts = backend.LogOf("StartTimer").size();
  backend.Click("FrmTest", "cmdOK");
  backend.Deliver();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(backend.LogOf("StartTimer").size(), starts);
  EXPECT_EQ(backend.LogOf("SetValue").size(), 0u);
}

TEST_F(FormLifecycle, PositionAndSizeAreTheOuterWindowInTwips) {
  // 3000 x 1500 client twips = 200 x 100 px; fixed single frame: 3 px borders, 22 px title.
  EXPECT_EQ(form.Width(), (200 + 6) * 15);
  EXPECT_EQ(form.Height(), (100 + 6 + 22) * 15);
  // The layout places the client area at 1500, 1500, while Left and Top give the outer frame: 3
  // pixels further left makes 1455, and 3 + 22 pixels further up makes 1125. Move, SetLeft and
  // SetTop take the outer position directly.
  EXPECT_EQ(form.Left(), 1500 - 3 * 15);
  EXPECT_EQ(form.Top(), 1500 - 25 * 15);
  form.Move(3000, 4500);
  EXPECT_EQ(form.Left(), 3000);
  EXPECT_EQ(form.Top(), 4500);
  form.SetLeft(600);
  EXPECT_EQ(form.Left(), 600);
  EXPECT_EQ(form.Top(), 4500);
  form.SetTop(900);
  EXPECT_EQ(form.Left(), 600);
  EXPECT_EQ(form.Top(), 900);
}

TEST_F(FormLifecycle, CaptionReachesTheWindow) {
  EXPECT_EQ(form.Caption(), "Test");
  // Text outside ASCII has to come back unchanged, both from the form and from the window.
  form.SetCaption("Натройки");
  EXPECT_EQ(form.Caption(), "Натройки");
  EXPECT_EQ(backend.Window("FrmTest")->caption, "Натройки");
}

TEST_F(FormLifecycle, FormsAreFoundByName) {
  // A form can be found from its construction on, as none has been loaded here. Its destructor
  // must take it off the list, or FindForm would return a pointer to an ended object.
  EXPECT_EQ(app.FindForm("FrmTest"), &form);
  EXPECT_EQ(app.FindForm("FrmNone"), nullptr);
  {
    TestForm other(app, SampleLayout("FrmOther"));
    EXPECT_EQ(app.FindForm("FrmOther"), &other);
  }
  EXPECT_EQ(app.FindForm("FrmOther"), nullptr);
}

TEST(FormMisuse, MissingControlOrWrongKindAborts) {
  ToolkitTest env;
  TestForm form(env.app);
  // EXPECT_DEATH runs the statement in a child process and matches the text against its error
  // output, so the form here survives for the next check.
  EXPECT_DEATH(form.control("NoSuchControl"), "no control named NoSuchControl");
  EXPECT_DEATH(form.timer("lblText"), "lblText is not of the kind");
  EXPECT_DEATH(form.menu("NoMenu"), "no menu named NoMenu");
}

// A centred layout is centred by its outer frame at its first show, and kept inside the work
// area; later shows leave it where it is. The sample window is 206 x 128 px with its frame.
TEST(FormPlacement, ACentredLayoutIsCentredAtItsFirstShowInsideTheWorkArea) {
  // The centre is that of the screen, not of the work area: with a work height of 720 the top is
  // still (768 - 128) / 2 = 320. In the last case the centre would be (100 - 128) / 2 = -14, so
  // the window moves down to the work area's top at 20, although it is too tall to fit.
  struct Case {
    const char* name;
    int screenH, workTop, workHeight;
    int left, top;  // px
  } cases[] = {
      {"the whole screen", 768, 0, 0, (1024 - 206) / 2, (768 - 128) / 2},
      {"a panel that the centre does not reach", 768, 0, 720, (1024 - 206) / 2, (768 - 128) / 2},
      {"a screen lower than the window, under a top panel", 100, 20, 80, (1024 - 206) / 2, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolkitTest env;
    env.backend.SetScreen(1024, c.screenH);
    env.backend.workTop = c.workTop;
    // A work height of 0 also sets the width to 0, which stands for a screen without panels.
    env.backend.workWidth = c.workHeight ? 1024 : 0;
    env.backend.workHeight = c.workHeight;
    FormLayout layout = SampleLayout();
    layout.centerOnScreen = true;
    TestForm form(env.app, layout);
    form.Show();
    const auto* w = env.backend.Window("FrmTest");
    EXPECT_EQ(w->left, c.left * 15);
    EXPECT_EQ(w->top, c.top * 15);
    // Moved away and shown again, the window must stay at 0 instead of going back to the centre.
    form.Move(0, 0);
    form.Hide();
    form.Show();
    EXPECT_EQ(w->left, 0) << "centred once";
  }
}

}  // namespace
}  // namespace vel::test
