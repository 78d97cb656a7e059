// The headless back end is what every core test stands on: its clock, frames and records.
#include "toolkit/headless/headless_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel::test {
namespace {

// Records native events as text.
class Sink : public BackendEvents {
 public:
  // Registers itself on construction, so the back end must be declared before the sink, and every
  // event delivered from here on lands in this list.
  explicit Sink(HeadlessBackend& b) : backend(b) { backend.SetEvents(this); }
  void OnTimer(int timer) override { Add("tick " + std::to_string(timer)); }
  void OnClick(int control) override { Add("click " + std::to_string(control)); }
  void OnCloseRequest(int window) override { Add("close " + std::to_string(window)); }
  void OnActivate(int window) override { Add("activate " + std::to_string(window)); }
  void OnMouseMove(int control, double x) override {
    // x arrives in twips as a double; the cast drops any fraction so the recorded text stays a
    // plain integer.
    Add("move " + std::to_string(control) + " " + std::to_string(static_cast<int>(x)));
  }
  void Add(const std::string& what) {
    // The clock is read when the handler runs, so the stamp tells when an event was delivered, not
    // when it was queued.
    events.push_back(what + " @" + std::to_string(backend.Now()));
  }

  HeadlessBackend& backend;
  std::vector<std::string> events;
};

// Positions and sizes describe the client area in twips, 15 to a pixel; the frame is added by the
// back end.
FormLayout Layout(BorderStyle border, bool centred) {
  FormLayout f;
  f.name = "FrmX";
  f.clientWidth = 1500;  // 100 px
  f.clientHeight = 750;  // 50 px
  f.clientLeft = 3000;   // 200 px
  f.clientTop = 1500;    // 100 px
  f.centerOnScreen = centred;
  f.border = border;
  return f;
}

struct FrameCase {
  std::string name;
  BorderStyle border;
  bool centred;
  int left, top, width, height;  // pixels
};

TEST(HeadlessWindows, OuterRectIsClientPlusFrame) {
  // With the client at (200, 100) and 100 x 50, both borders add 3 px at the left, right and
  // bottom. The tool window adds 20 px on top: 100 - 20 = 80 and 50 + 20 + 3 = 73. Fixed single
  // adds 25: top 75, height 78. Centring uses the outer size and ignores the client position:
  // (1024 - 106) / 2 = 459 and (768 - 78) / 2 = 345.
  const std::vector<FrameCase> cases = {
      {"tool window", BorderStyle::FixedToolWindow, false, 197, 80, 106, 73},
      {"fixed single", BorderStyle::FixedSingle, false, 197, 75, 106, 78},
      {"centred on 1024 x 768", BorderStyle::FixedSingle, true, 459, 345, 106, 78},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessBackend b;
    b.CreateWindow(1, Layout(c.border, c.centred), {});
    double l, t, w, h;
    b.WindowRect(1, l, t, w, h);
    EXPECT_EQ(l, c.left * 15);
    EXPECT_EQ(t, c.top * 15);
    EXPECT_EQ(w, c.width * 15);
    EXPECT_EQ(h, c.height * 15);
  }
}

TEST(HeadlessWindows, MovesLandOnWholePixels) {
  HeadlessBackend b;
  b.CreateWindow(1, Layout(BorderStyle::FixedSingle, false), {});
  b.MoveWindow(1, 1507, 1493);
  // Rounded to the nearest pixel, not down: 1507 / 15 is about 100.5 and goes to 100, while 1493 /
  // 15 is about 99.5 and also goes to 100. Truncation would give 1485 for the top.
  EXPECT_EQ(b.Window(1)->left, 1500);
  EXPECT_EQ(b.Window(1)->top, 1500);
}

TEST(HeadlessWindows, RecordsSurviveDestructionAndCountByName) {
  HeadlessBackend b;
  FormLayout f = Layout(BorderStyle::FixedSingle, false);
  ControlLayout label;
  label.name = "lblCpuUsage";
  label.caption = "0%";
  f.controls.push_back(label);
  // The list gives the handles of the controls in layout order, so the label becomes 2 here and 4
  // in the second window.
  b.CreateWindow(1, f, {2});
  b.SetVisible(1, true);
  b.DestroyWindow(1);
  // The record of a destroyed window is frozen: this write must leave the label's text at 0%.
  b.SetText(2, "ignored after the end");
  b.CreateWindow(3, f, {4});
  EXPECT_EQ(b.created["FrmX"], 2);
  EXPECT_EQ(b.destroyed["FrmX"], 1);
  EXPECT_EQ(b.Window("FrmX")->handle, 3);  // the newest
  EXPECT_FALSE(b.Window(1)->alive);
  EXPECT_EQ(b.Control(2)->text, "0%");
  EXPECT_EQ(b.Handle("FrmX", "lblCpuUsage"), 4);
  // Lookup by name takes the newest window, 3, which was never shown; that window 1 had been
  // visible doesn't count.
  EXPECT_FALSE(b.Visible("FrmX"));
}

TEST(HeadlessClock, TimersFireInTimeOrderAndRescheduleFromTheirFireTime) {
  HeadlessBackend b;
  Sink sink(b);
  b.StartTimer(1, 300);
  b.StartTimer(2, 500);
  // One call steps through all due times, and Now() during each tick is that tick's own time, not
  // 1000. A tick due exactly at the end still fires (500 + 500), while timer 1's next at 1200
  // waits.
  b.Advance(1000);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"tick 1 @300", "tick 2 @500", "tick 1 @600",
                                                   "tick 1 @900", "tick 2 @1000"}));
  EXPECT_EQ(b.Now(), 1000);
}

TEST(HeadlessClock, TiesGoToTheTimerStartedFirst) {
  HeadlessBackend b;
  Sink sink(b);
  // The larger handle starts first, so ordering ties by handle would fail the test.
  b.StartTimer(9, 100);
  b.StartTimer(4, 100);
  b.Advance(100);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"tick 9 @100", "tick 4 @100"}));
}

TEST(HeadlessClock, StoppedTimersAndQueuedEventsAfterEndStayQuiet) {
  HeadlessBackend b;
  Sink sink(b);
  b.StartTimer(1, 100);
  b.StopTimer(1);
  b.StartTimer(2, 0);  // no interval: never ticks
  b.Advance(1000);
  EXPECT_TRUE(sink.events.empty());
  b.StartTimer(1, 100);
  // Both a running timer and an undelivered click exist when End comes; neither may reach the sink
  // afterwards.
  b.Click(5);
  b.End();
  b.Advance(1000);
  b.Deliver();
  EXPECT_TRUE(sink.events.empty());
}

TEST(HeadlessEvents, QueuedUntilDeliveredOrPumped) {
  HeadlessBackend b;
  Sink sink(b);
  b.Click(5);
  b.Close(6);
  b.Activate(7);
  // Posted callbacks share the queue with the native events, so they run in their turn, after the
  // activation.
  b.Post([&] { sink.Add("posted"); });
  EXPECT_EQ(b.Pending(), 4u);
  EXPECT_TRUE(sink.events.empty());
  b.PumpEvents();
  EXPECT_EQ(sink.events,
            (std::vector<std::string>{"click 5 @0", "close 6 @0", "activate 7 @0", "posted @0"}));
  EXPECT_EQ(b.pumps, 1);
}

TEST(HeadlessEvents, ShowingAHiddenWindowQueuesItsActivation) {
  HeadlessBackend b;
  Sink sink(b);
  b.CreateWindow(1, Layout(BorderStyle::FixedSingle, false), {});
  b.SetVisible(1, true);
  // Showing a window that is already visible queues nothing and leaves showCount at 1; SetTopmost
  // queues no activation either.
  b.SetVisible(1, true);
  b.SetTopmost(1);
  b.Deliver();
  EXPECT_EQ(sink.events, (std::vector<std::string>{"activate 1 @0"}));
  EXPECT_EQ(b.Window(1)->showCount, 1);
  b.activateOnShow = false;
  b.SetVisible(1, false);
  b.SetVisible(1, true);
  b.Deliver();
  // Still one event in total: with activateOnShow off, hiding and showing again adds none.
  EXPECT_EQ(sink.events.size(), 1u);
}

TEST(HeadlessTray, RecordsTheIconAndRoutesItsMessages) {
  HeadlessBackend b;
  Sink sink(b);
  Canvas icon(16, 16, Rgb{0, 255, 0});
  TrayIconData d;
  d.hWnd = 42;
  d.hIcon = &icon;
  const std::string tip = "CPU Usage: 5%";
  std::copy(tip.begin(), tip.end(), d.szTip.begin());

  b.TrayMessage(kWmLButtonUp);  // no icon yet: nowhere to go
  b.Deliver();
  b.failTrayAdd = true;
  EXPECT_FALSE(b.NotifyIcon(TrayOp::Add, d));
  // A refused Add leaves no icon behind, so there is nothing to modify, and this call isn't
  // counted in trayModifies.
  EXPECT_FALSE(b.NotifyIcon(TrayOp::Modify, d));
  b.failTrayAdd = false;
  EXPECT_TRUE(b.NotifyIcon(TrayOp::Add, d));
  EXPECT_FALSE(b.NotifyIcon(TrayOp::Add, d));  // already there
  EXPECT_TRUE(b.NotifyIcon(TrayOp::Modify, d));
  b.TrayMessage(kWmRButtonUp);
  b.Deliver();
  // The message comes back as a mouse move on the icon's hWnd, with the message number scaled as
  // if it were pixels: 517 * 15 = 7755. The earlier left-button message was dropped, not kept for
  // later.
  EXPECT_EQ(sink.events, (std::vector<std::string>{"move 42 7755 @0"}));
  EXPECT_TRUE(b.trayPresent);
  EXPECT_EQ(b.TrayTip(), "CPU Usage: 5%");
  EXPECT_EQ(b.trayIcon->Pixel(0, 0), (Rgb{0, 255, 0}));
  EXPECT_EQ(b.trayAdds, 1);
  // One refusal forced by failTrayAdd and one for the duplicate Add.
  EXPECT_EQ(b.trayAddsRefused, 2);
  EXPECT_EQ(b.trayModifies, 1);
  EXPECT_TRUE(b.NotifyIcon(TrayOp::Delete, d));
  EXPECT_FALSE(b.NotifyIcon(TrayOp::Delete, d));
  EXPECT_EQ(b.trayDeletes, 1);
}

TEST(HeadlessModal, MenuAnswersAreUsedInOrderAndChecked) {
  HeadlessBackend b;
  MenuItem menu{"mnuPopup", "", false, {{"MenuA", "A", false, {}}, {"sep", "-", false, {}}}};
  b.menuAnswers.push_back([](const MenuItem&) { return std::string("MenuA"); });
  // The separator is in the menu but can't be chosen, so this answer is refused, logged and
  // returned as an empty string, just like a dismissal.
  b.menuAnswers.push_back([](const MenuItem&) { return std::string("sep"); });
  EXPECT_EQ(b.PopupMenu(1, menu), "MenuA");
  EXPECT_EQ(b.PopupMenu(1, menu), "");
  EXPECT_EQ(b.PopupMenu(1, menu), "");  // queue empty: dismissed
  // Counts every popup, including the refused and the dismissed one.
  EXPECT_EQ(b.popups, 3);
  EXPECT_EQ(b.LogOf("PopupMenu refused").size(), 1u);
  EXPECT_EQ(b.lastMenu->name, "mnuPopup");
}

}  // namespace
}  // namespace vel::test
