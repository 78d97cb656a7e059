/*
 * Drives the controls of a sample form against a headless back end and checks their values, the
 * handlers that run and what reaches the screen. A simulated click is queued by the back end and
 * takes effect when Deliver runs; timers move with a fake clock that Advance pushes forward. The
 * Controls fixture logs handler runs, and the timer and flushing fixtures build on it. Changes
 * made from code stay in the form until a flush, which follows a show or an event, or is asked for
 * by the test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/core/toolkit/test_form.h"

namespace vel::test {
namespace {

// Records which click handlers ran, and what the option buttons held when they did.
class Controls : public ::testing::Test, public ToolkitTest {
 protected:
  // The bindings are made once and outlast an unload and reload of the form, which the option test
  // relies on between its cases.
  Controls() {
    for (const char* name : {"Option1", "Option2", "Option3", "Option4", "Option5"}) {
      // The capture turns the name into a std::string, which the concatenation needs. Options() is
      // read while the handler runs, so an entry such as "Option2:01010" shows that the group had
      // already been cleared by then.
      form.BindClick(name,
                     [this, name = std::string(name)] { ran.push_back(name + ":" + Options()); });
    }
    form.BindClick("Check1", [this] {
      ran.push_back("Check1:" + std::to_string(form.check("Check1").Value()));
    });
  }
  // "10000" for Option1 selected only, and so on.
  std::string Options() {
    std::string s;
    for (const char* name : {"Option1", "Option2", "Option3", "Option4", "Option5"}) {
      s += form.option(name).Value() ? '1' : '0';
    }
    return s;
  }

  // app comes from the ToolkitTest base, so it is built before the form and destroyed after it.
  TestForm form{app};
  std::vector<std::string> ran;
};

struct OptionCase {
  std::string name;
  std::function<void(TestForm&, HeadlessBackend&)> act;
  std::string options;  // after the act
  std::vector<std::string> ran;
};

// Two groups show in the strings: Option1 to Option3 and Option4 to Option5. From the start
// "10010", selecting Option2 gives "01010" and selecting Option5 gives "10001". Clearing the
// selected option gives "00010", so a group may be left with no selection.
TEST_F(Controls, OptionButtonsSelectWithinTheirContainer) {
  const std::vector<OptionCase> cases = {
      {"select another clears the group, then runs its handler",
       [](TestForm& f, HeadlessBackend&) { f.option("Option2").SetValue(true); },
       "01010",
       {"Option2:01010"}},
      {"select in the other frame leaves the first alone",
       [](TestForm& f, HeadlessBackend&) { f.option("Option5").SetValue(true); },
       "10001",
       {"Option5:10001"}},
      {"selecting the selected one runs nothing",
       [](TestForm& f, HeadlessBackend&) { f.option("Option1").SetValue(true); },
       "10010",
       {}},
      {"clearing runs nothing and selects nothing else",
       [](TestForm& f, HeadlessBackend&) { f.option("Option1").SetValue(false); },
       "00010",
       {}},
      {"a user click is a selection",
       [](TestForm&, HeadlessBackend& b) {
         b.Click("FrmTest", "Option3");
         b.Deliver();
       },
       "00110",
       {"Option3:00110"}},
      {"a user click on the selected one runs nothing",
       [](TestForm&, HeadlessBackend& b) {
         b.Click("FrmTest", "Option1");
         b.Deliver();
       },
       "10010",
       {}},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    form.Unload();  // back to the layout: Option1 and Option4 selected
    form.Load();
    // Emptied after the reload, so that the log holds what the act itself caused.
    ran.clear();
    c.act(form, backend);
    EXPECT_EQ(Options(), c.options);
    EXPECT_EQ(ran, c.ran);
    // The screen shows the same selection.
    std::string shown;
    for (const char* name : {"Option1", "Option2", "Option3", "Option4", "Option5"}) {
      // The back end's own record is read here, since the form's values alone would not show that
      // the other buttons of the group were cleared on screen too.
      shown += backend.Control("FrmTest", name)->value ? '1' : '0';
    }
    EXPECT_EQ(shown, c.options);
  }
}

TEST_F(Controls, OptionsOnTheFormItselfFormOneGroup) {
  FormLayout layout = SampleLayout("FrmFlat");
  layout.controls.clear();
  for (const char* name : {"OptionA", "OptionB"}) {
    layout.controls.push_back(MakeControl(name, ControlKind::OptionButton));
  }
  // Frame9 sets OptionC apart from the two options that sit directly on the form; the layout needs
  // no control of that name. OptionC is selected first, so it has to survive both later
  // selections.
  layout.controls.push_back(MakeControl("OptionC", ControlKind::OptionButton, "Frame9"));
  TestForm flat(app, layout);
  flat.option("OptionC").SetValue(true);
  flat.option("OptionA").SetValue(true);
  flat.option("OptionB").SetValue(true);
  EXPECT_FALSE(flat.option("OptionA").Value());
  EXPECT_TRUE(flat.option("OptionB").Value());
  EXPECT_TRUE(flat.option("OptionC").Value());
}

struct CheckCase {
  std::string name;
  int start;
  std::function<void(CheckBox&, HeadlessBackend&)> act;
  int after;
  bool runs;
};

// A box holds 0, 1 or 2, and other values leave it unchanged without a handler run. A user click
// turns 0 into 1 and both 1 and 2 into 0, so a click does not lead to 2.
TEST_F(Controls, CheckBoxRunsItsHandlerOnlyOnChange) {
  // v is captured by value because the returned action runs long after this call has ended.
  auto set = [](int v) { return [v](CheckBox& c, HeadlessBackend&) { c.SetValue(v); }; };
  auto click = [](CheckBox&, HeadlessBackend& b) {
    b.Click("FrmTest", "Check1");
    b.Deliver();
  };
  const std::vector<CheckCase> cases = {
      {"set to the same value", 1, set(1), 1, false},
      {"set 1 -> 0", 1, set(0), 0, true},
      {"set 0 -> 2", 0, set(2), 2, true},
      {"out of range is refused", 1, set(5), 1, false},
      {"negative is refused", 1, set(-1), 1, false},
      {"user click 0 -> 1", 0, click, 1, true},
      {"user click 1 -> 0", 1, click, 0, true},
      {"user click 2 -> 0", 2, click, 0, true},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    form.check("Check1").SetValue(c.start);
    // Setting the start value may itself run the handler, so the log is emptied after it.
    ran.clear();
    c.act(form.check("Check1"), backend);
    EXPECT_EQ(form.check("Check1").Value(), c.after);
    EXPECT_EQ(backend.Control("FrmTest", "Check1")->value, c.after);
    // The handler sees the new value.
    EXPECT_EQ(ran, c.runs ? std::vector<std::string>{"Check1:" + std::to_string(c.after)}
                          : std::vector<std::string>{});
  }
}

TEST_F(Controls, ClicksOnPlainControlsRunTheirHandler) {
  int ok = 0, label = 0;
  form.BindClick("cmdOK", [&] { ++ok; });
  form.BindClick("lblText", [&] { ++label; });
  form.Show();
  backend.Click("FrmTest", "cmdOK");
  backend.Click("FrmTest", "lblText");
  backend.Click("FrmTest", "Frame1");  // no handler: nothing happens
  backend.Deliver();
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(label, 1);
}

// ---- timers ----

class Timers : public Controls {
 protected:
  Timers() {
    // Ticks are logged as fake clock times in milliseconds, so a test can check when each one came
    // and not just how many there were.
    form.BindTick("Timer1", [this] { tickTimes.push_back(backend.Now()); });
  }
  std::vector<std::int64_t> tickTimes;
};

TEST_F(Timers, RunFromTheLayoutAfterLoad) {
  form.Load();
  backend.Advance(2500);
  EXPECT_EQ(tickTimes, (std::vector<std::int64_t>{1000, 2000}));
}

TEST_F(Timers, NewIntervalRestartsTheWait) {
  form.Load();
  backend.Advance(800);
  // Set at 800, the new interval counts from there: ticks come at 1300 and 1800, not at the old
  // 1000. The second call, at 2000, moves the tick due at 2300 to 2500, with the next at 3000.
  form.timer("Timer1").SetInterval(500);
  backend.Advance(1200);
  EXPECT_EQ(tickTimes, (std::vector<std::int64_t>{1300, 1800}));
  // The same interval again restarts it too (it was due at 2300).
  form.timer("Timer1").SetInterval(500);
  backend.Advance(1000);
  EXPECT_EQ(tickTimes, (std::vector<std::int64_t>{1300, 1800, 2500, 3000}));
}

// The clock runs on through the test: 3000 while disabled, 6000 while enabled with interval 0,
// then 400 more to the single tick at 6400. Zero and negative intervals both mean that the timer
// does not run.
TEST_F(Timers, EnabledAndIntervalBothNeeded) {
  form.Load();
  Timer& t = form.timer("Timer1");
  t.SetEnabled(false);
  EXPECT_FALSE(t.Running());
  backend.Advance(3000);
  EXPECT_TRUE(tickTimes.empty());
  t.SetInterval(0);
  t.SetEnabled(true);
  EXPECT_FALSE(t.Running());
  backend.Advance(3000);
  EXPECT_TRUE(tickTimes.empty());
  t.SetInterval(400);
  EXPECT_TRUE(t.Running());
  backend.Advance(400);
  EXPECT_EQ(tickTimes, (std::vector<std::int64_t>{6400}));
  t.SetInterval(-5);
  EXPECT_FALSE(t.Running());
}

TEST_F(Timers, DisabledInTheLayoutWaitsToBeEnabled) {
  FormLayout layout = SampleLayout("FrmIdle");
  layout.controls[0].value = 0;  // Timer1 disabled
  TestForm idle(app, layout);
  int ticks = 0;
  idle.BindTick("Timer1", [&] { ++ticks; });
  // An interval set on a disabled timer is kept but does not start it. Once enabled at 1000, it
  // ticks at 1100, 1200 and so on up to 2000, which makes 10; a tick due exactly at the end of an
  // Advance still runs.
  idle.timer("Timer1").SetInterval(100);
  backend.Advance(1000);
  EXPECT_EQ(ticks, 0);
  idle.timer("Timer1").SetEnabled(true);
  backend.Advance(1000);
  EXPECT_EQ(ticks, 10);
}

TEST_F(Timers, StopWithTheFormAndComeBackFromTheLayout) {
  form.Load();
  form.timer("Timer1").SetInterval(300);
  form.Unload();
  backend.Advance(5000);
  EXPECT_TRUE(tickTimes.empty());
  // The reload happens at 5000 and brings back the layout's interval of 1000 in place of 300, so
  // the first tick is due at 6000.
  form.Load();
  EXPECT_EQ(form.timer("Timer1").Interval(), 1000);
  backend.Advance(1000);
  EXPECT_EQ(tickTimes, (std::vector<std::int64_t>{6000}));
}

TEST_F(Timers, TickAfterTheTimerWasStoppedIsDropped) {
  form.Load();
  // The handle is read while the timer runs, and the late tick is then passed straight to the app,
  // as the back end would no longer send one.
  const int handle = form.timer("Timer1").Handle();
  form.timer("Timer1").SetEnabled(false);
  app.OnTimer(handle);  // a tick that was already on its way
  EXPECT_TRUE(tickTimes.empty());
}

// ---- picture boxes ----

struct SurfaceCase {
  std::string name;
  bool border;
  double twipsPerPixel;
  int width, height;
};

// Measured in pixels of 96 DPI (15 twips) whatever the screen's DPI: the picture drawn is the
// same on every screen; back ends show it bigger on denser screens by repeating pixels.
TEST(PictureBoxSurface, IsTheInnerAreaInPixelsOf96Dpi) {
  // A border takes 2 pixels on each side, so 100 x 50 becomes 96 x 46. An inch is 1440 twips: 12
  // twips per pixel is 120 DPI and 7.5 is 192 DPI, yet the sizes stay the same.
  const std::vector<SurfaceCase> cases = {
      {"border at 15", true, 15, 96, 46},
      {"no border at 15", false, 15, 100, 50},
      {"border at 12 (120 DPI)", true, 12, 96, 46},
      {"no border at 7.5 (192 DPI)", false, 7.5, 100, 50},
      {"border at 10 (144 DPI)", true, 10, 96, 46},
  };
  for (const SurfaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    ToolkitTest env;
    // The screen is set before the form exists, and each case has its own back end, so no size
    // carries over from the case before.
    env.backend.SetScreen(1024, 768, c.twipsPerPixel, c.twipsPerPixel);
    FormLayout layout = SampleLayout();
    layout.controls[2].border = c.border;
    TestForm form(env.app, layout);
    const Canvas& canvas = form.picture("picGraph").Picture();
    EXPECT_EQ(canvas.Width(), c.width);
    EXPECT_EQ(canvas.Height(), c.height);
  }
}

TEST(PictureBoxSurface, TakesBackgroundAndScaleFromTheLayout) {
  ToolkitTest env;
  FormLayout layout = SampleLayout();
  ControlLayout& pic = layout.controls[2];
  pic.hasBackColor = true;
  pic.backColor = Rgb{0, 0, 128};
  pic.userScale = true;
  pic.scaleWidth = 100;
  pic.scaleHeight = 100;
  TestForm form(env.app, layout);
  Canvas& canvas = form.picture("picGraph").Picture();  // 96 x 46 pixels
  EXPECT_EQ(canvas.Pixel(0, 0), (Rgb{0, 0, 128}));
  EXPECT_TRUE(canvas.UserScale());
  // Unit 50 of 100 falls on pixel 48 of 96 across and on pixel 23 of 46 down. Clear must bring
  // back the layout's background there.
  canvas.Box(50, 50, 50, 50, kWhite);
  EXPECT_EQ(canvas.Pixel(48, 23), kWhite);
  canvas.Clear();
  EXPECT_EQ(canvas.Pixel(48, 23), (Rgb{0, 0, 128}));
}

// On a screen of 150% a surface the program draws into is held at the screen's resolution;
// one that shows a design picture keeps its pixels, for the back end to repeat whole.
TEST(PictureBoxSurface, IsHeldAtTheScreensResolutionUnlessItShowsADesignPicture) {
  ToolkitTest env;
  env.backend.pictureScale = 1.5;
  FormLayout layout = SampleLayout();
  // The layout keeps a pointer to this picture, so it is declared before the form and outlives it.
  const Canvas design(8, 8, kWhite);
  ControlLayout icon = MakeControl("picIcon", ControlKind::PictureBox);
  icon.width = 480;
  icon.height = 480;
  icon.picture = &design;
  layout.controls.push_back(icon);
  TestForm form(env.app, layout);
  const Canvas& drawn = form.picture("picGraph").Picture();  // 96 x 46 pixels of 96 DPI
  // The drawn surface grows by 1.5, from 96 x 46 to 144 x 69. The icon box keeps scale 1: 480
  // twips at 15 per pixel are 32 pixels, with the 8 x 8 design picture in its top left corner.
  EXPECT_EQ(drawn.DeviceScale(), 1.5);
  EXPECT_EQ(drawn.Width(), 144);
  EXPECT_EQ(drawn.Height(), 69);
  const Canvas& shown = form.picture("picIcon").Picture();
  EXPECT_EQ(shown.DeviceScale(), 1);
  EXPECT_EQ(shown.Width(), 32);
  EXPECT_EQ(shown.Pixel(7, 7), kWhite);
}

TEST(PictureBoxSurface, DefaultsToBlackInPixels) {
  ToolkitTest env;
  TestForm form(env.app);
  const Canvas& canvas = form.picture("picGraph").Picture();
  EXPECT_EQ(canvas.Pixel(5, 5), kBlack);
  EXPECT_FALSE(canvas.UserScale());
}

TEST(PictureBoxSurface, DesignPictureStartsTheSurface) {
  ToolkitTest env;
  Canvas design(3, 2, Rgb{9, 9, 9});
  design.SetPixelArgb(0, 0, 0);  // transparent: the background stays
  FormLayout layout = SampleLayout();
  layout.controls[2].picture = &design;
  TestForm form(env.app, layout);
  const Canvas& canvas = form.picture("picGraph").Picture();
  EXPECT_EQ(canvas.Pixel(0, 0), kBlack);
  EXPECT_EQ(canvas.Pixel(2, 1), (Rgb{9, 9, 9}));
  // Column 3 lies just past the 3 pixel wide design picture, so the background has to show there.
  EXPECT_EQ(canvas.Pixel(3, 1), kBlack);
}

// ---- what reaches the screen ----

class Flushing : public Controls {
 protected:
  const HeadlessBackend::ControlRecord& Label() { return *backend.Control("FrmTest", "lblText"); }
  const HeadlessBackend::ControlRecord& Pic() { return *backend.Control("FrmTest", "picGraph"); }
};

TEST_F(Flushing, NothingIsPushedWhileHidden) {
  form.Load();
  form.label("lblText").SetCaption("12%");
  form.picture("picGraph").Picture().Box(0, 0, 3, 3, kWhite);
  app.Flush();
  EXPECT_EQ(Label().text, "0%");  // the window was made with the layout's caption
  EXPECT_EQ(Pic().repaints, 0);
}

TEST_F(Flushing, ShowPushesEverything) {
  form.Load();
  form.label("lblText").SetCaption("12%");
  form.picture("picGraph").Picture().Box(0, 0, 3, 3, kWhite);
  form.Show();
  EXPECT_EQ(Label().text, "12%");
  ASSERT_EQ(Pic().repaints, 1);
  EXPECT_EQ(Pic().picture->Pixel(3, 3), kWhite);
  // Hidden and shown again: pushed again, even though nothing changed meanwhile.
  form.Hide();
  form.Show();
  // Two sets for two shows: creating the window with the layout's caption does not count as one.
  EXPECT_EQ(Label().textSets, 2);
  EXPECT_EQ(Pic().repaints, 2);
}

TEST_F(Flushing, OnlyChangesArePushedAfterEachEvent) {
  int n = 0;
  form.BindTick("Timer1", [&] {
    ++n;
    if (n == 2) return;  // the second tick changes nothing
    form.label("lblText").SetCaption(std::to_string(n) + "%");
    form.picture("picGraph").Picture().Line(0, n, 10, n, kWhite);
  });
  form.Show();
  // Show has already pushed everything once, so the checks below count from here. No test code
  // flushes after the ticks; the pushes must come from the handling of the event itself.
  const int sets = Label().textSets, repaints = Pic().repaints;
  backend.Advance(1000);
  EXPECT_EQ(Label().text, "1%");
  EXPECT_EQ(Pic().repaints, repaints + 1);
  backend.Advance(1000);
  EXPECT_EQ(Label().textSets, sets + 1);
  EXPECT_EQ(Pic().repaints, repaints + 1);
  backend.Advance(1000);
  EXPECT_EQ(Label().text, "3%");
  EXPECT_EQ(Pic().picture->Pixel(0, 3), kWhite);
  EXPECT_EQ(Pic().repaints, repaints + 2);
}

TEST_F(Flushing, SameTextAgainIsNotPushed) {
  form.Show();
  const int sets = Label().textSets;
  // Both changes fall between two flushes and end on the text already shown, so there is nothing
  // to push. A flag set by each SetCaption would push here in vain.
  form.label("lblText").SetCaption("5%");
  form.label("lblText").SetCaption("0%");
  app.Flush();
  EXPECT_EQ(Label().textSets, sets);
}

TEST_F(Flushing, HeldPictureIsWhatTheScreenShows) {
  Canvas icon(16, 16, Rgb{0, 255, 0});
  Canvas other(16, 16, Rgb{255, 0, 0});
  form.Show();
  PictureBox& pic = form.picture("picGraph");
  pic.SetHeld(&icon);
  app.Flush();
  EXPECT_EQ(Pic().picture->Pixel(0, 0), (Rgb{0, 255, 0}));
  // Going from one held picture to another of the same size has to count as a change. With nullptr
  // the box shows its own 96 pixel wide surface again, and the form no longer refers to these
  // locals, which end before it does.
  pic.SetHeld(&other);
  app.Flush();
  EXPECT_EQ(Pic().picture->Pixel(0, 0), (Rgb{255, 0, 0}));
  pic.SetHeld(nullptr);
  app.Flush();
  EXPECT_EQ(Pic().picture->Width(), 96);
}

TEST_F(Flushing, TopmostOnAHiddenFormPushesEverything) {
  form.Load();
  form.label("lblText").SetCaption("7%");
  form.SetTopmost();
  EXPECT_EQ(Label().text, "7%");
  EXPECT_EQ(Pic().repaints, 1);
}

// A whole-picture paint on a hidden window waits; only the latest runs, and it runs before
// anyone reads or shows the picture, so nobody can tell it waited.
TEST_F(Flushing, WholePaintsOfAHiddenWindowWaitForTheirReader) {
  std::vector<int> painted;
  // Each paint logs its row and clears before drawing, so a paint that was skipped or one that was
  // overwritten can be told from the pixels. row is captured by value because it is gone when the
  // paint finally runs.
  auto paint = [&](int row) {
    return [&painted, row](Canvas& c) {
      painted.push_back(row);
      c.Clear();
      c.Box(0, row, 9, row, kWhite);
    };
  };
  form.Load();
  PictureBox& pic = form.picture("picGraph");
  pic.PaintWhole(paint(1));
  pic.PaintWhole(paint(2));
  app.Flush();
  EXPECT_TRUE(painted.empty());
  EXPECT_TRUE(pic.PaintPending());

  // Read while hidden: the latest paint runs first, then drawing goes on top of it.
  pic.Picture().SetPixel(20, 20, kWhite);
  EXPECT_EQ(painted, std::vector<int>{2});
  EXPECT_EQ(pic.Picture().Pixel(0, 1), kBlack);
  EXPECT_EQ(pic.Picture().Pixel(0, 2), kWhite);
  EXPECT_EQ(pic.Picture().Pixel(20, 20), kWhite);

  // Shown: the waiting paint reaches the screen with the show.
  pic.PaintWhole(paint(3));
  form.Show();
  EXPECT_EQ(painted, (std::vector<int>{2, 3}));
  ASSERT_EQ(Pic().repaints, 1);
  EXPECT_EQ(Pic().picture->Pixel(0, 3), kWhite);
  EXPECT_EQ(Pic().picture->Pixel(0, 2), kBlack);

  // Visible: painted at once.
  pic.PaintWhole(paint(4));
  EXPECT_EQ(painted, (std::vector<int>{2, 3, 4}));
  EXPECT_FALSE(pic.PaintPending());
  // Painting at once fills the form's surface; the back end gets the picture with the flush.
  app.Flush();
  EXPECT_EQ(Pic().picture->Pixel(0, 4), kWhite);
}

TEST_F(Flushing, PendingChangesArePushedBeforeAModalCall) {
  form.Show();
  std::string seen;
  // The label is read while the message box is up. Reading it after MsgBox returned could not tell
  // a push before the call from one after it.
  backend.onMessageBox = [&](const std::string&, const std::string&) { seen = Label().text; };
  form.label("lblText").SetCaption(":-(");
  app.MsgBox("Error while retrieving CPU usage");
  EXPECT_EQ(seen, ":-(");
}

}  // namespace
}  // namespace vel::test
