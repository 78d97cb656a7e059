// The Win32 back end with real windows (under Wine on a virtual screen, or on Windows): the
// layouts turned into native windows at the real DPI, clicks reported rather than applied,
// Enter and Esc, close requests, pictures shown pixel for pixel, timers and the tray callback.
#include "toolkit/win32/win32_backend.h"

#include "toolkit/picture_scaling.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/event_recorder.h"
#include "tests/win32/client_pixels.h"

namespace vel::test {
namespace {

using win32::Win32Backend;

// Handles as the runtime would give them.
enum : int {
  kWindow = 1,
  kFrame1 = 10,
  kOption1,
  kOption2,
  kCheck1,
  kFrame5,
  kOption11,
  kCmdOk,
  kPicture,
  kLabel,
  kTimer,
  kCmdCancel,
};

ControlLayout Make(const char* name, ControlKind kind, const char* container, int left, int top,
                   int width, int height, const char* caption = "", int value = 0) {
  ControlLayout c = PlaceControl(name, kind, container, left, top, width, height, caption);
  c.value = value;
  return c;
}

FormLayout SettingsLikeForm() {
  FormLayout f;
  f.name = "FrmTest";
  f.caption = "Натройки";
  f.clientWidth = 4500;
  f.clientHeight = 3000;
  f.clientLeft = 1500;
  f.clientTop = 1200;
  f.minButton = true;
  f.font = FontSpec{"Times New Roman", 9.75, false, 204};
  f.controls.push_back(Make("Frame1", ControlKind::Frame, "", 120, 120, 2000, 1300, "Опции"));
  f.controls.push_back(
      Make("Option1", ControlKind::OptionButton, "Frame1", 240, 360, 1215, 255, "Цвета", 0));
  f.controls.push_back(
      Make("Option2", ControlKind::OptionButton, "Frame1", 240, 720, 1215, 255, "Числа", 1));
  f.controls.push_back(
      Make("Check1", ControlKind::CheckBox, "", 120, 1500, 1815, 255, "Поверх всех окон", 1));
  auto frame5 = Make("Frame5", ControlKind::Frame, "", 2200, 120, 1500, 900, "Hidden");
  frame5.visible = false;
  f.controls.push_back(frame5);
  f.controls.push_back(
      Make("Option11", ControlKind::OptionButton, "Frame5", 120, 360, 1200, 225, "Center"));
  auto ok = Make("cmdOK", ControlKind::Button, "", 3300, 2500, 1000, 345, "OK");
  ok.isDefault = true;
  f.controls.push_back(ok);
  auto picture = Make("picGraph", ControlKind::PictureBox, "", 120, 1900, 1200, 600);
  picture.border = true;
  picture.hasBackColor = true;
  f.controls.push_back(picture);
  auto label = Make("lblCpuUsage", ControlKind::Label, "picGraph", 0, 0, 600, 255, "37%");
  label.foreColor = kWhite;
  label.transparent = true;
  label.centered = true;
  label.font = FontSpec{"Times New Roman", 9.75, true, 204};
  f.controls.push_back(label);
  auto timer = Make("Timer1", ControlKind::Timer, "", 0, 0, 0, 0);
  timer.interval = 1000;
  f.controls.push_back(timer);
  auto cancel = Make("cmdCancel", ControlKind::Button, "", 2200, 2500, 1000, 345, "Отмена");
  cancel.isCancel = true;
  f.controls.push_back(cancel);
  return f;
}

class Win32BackendTest : public ::testing::Test {
 protected:
  Win32BackendTest() {
    backend.SetEvents(&events);
    backend.SetEndAction([] {});
  }
  void Create(const FormLayout& layout = SettingsLikeForm()) {
    std::vector<int> handles;
    for (std::size_t i = 0; i < layout.controls.size(); ++i) handles.push_back(kFrame1 + int(i));
    backend.CreateWindow(kWindow, layout, handles);
    ASSERT_NE(Hwnd(), nullptr);
  }
  HWND Hwnd() const { return backend.WindowHandle(kWindow); }
  HWND Child(int control) const { return backend.ControlHandle(control); }
  int Px(double twips) const { return static_cast<int>(std::lround(twips / tpp)); }
  // A child's top-left corner in its parent's client coordinates.
  POINT Corner(int control) const {
    RECT r{};
    GetWindowRect(Child(control), &r);
    POINT p{r.left, r.top};
    ScreenToClient(GetParent(Child(control)), &p);
    return p;
  }
  LONG_PTR Style(int control) const { return GetWindowLongPtrW(Child(control), GWL_STYLE); }

  Win32Backend backend;
  EventRecorder events;
  const double tpp = backend.TwipsPerPixelX();
};

TEST_F(Win32BackendTest, ScreenFactsFollowTheRealDpi) {
  EXPECT_DOUBLE_EQ(backend.TwipsPerPixelX(), 1440.0 / GetDpiForSystem());
  EXPECT_DOUBLE_EQ(backend.TwipsPerPixelY(), 1440.0 / GetDpiForSystem());
  EXPECT_DOUBLE_EQ(backend.ScreenWidthTwips(), GetSystemMetrics(SM_CXSCREEN) * tpp);
  EXPECT_DOUBLE_EQ(backend.ScreenHeightTwips(), GetSystemMetrics(SM_CYSCREEN) * tpp);
  EXPECT_DOUBLE_EQ(backend.PictureScale(), GetDpiForSystem() / 96.0);
}

TEST_F(Win32BackendTest, TheLayoutBecomesAHiddenWindowOfTheRightSizeAndPlace) {
  Create();
  EXPECT_FALSE(IsWindowVisible(Hwnd()));
  RECT client{};
  GetClientRect(Hwnd(), &client);
  EXPECT_EQ(client.right, Px(4500));
  EXPECT_EQ(client.bottom, Px(3000));
  POINT origin{0, 0};
  ClientToScreen(Hwnd(), &origin);
  EXPECT_EQ(origin.x, Px(1500));
  EXPECT_EQ(origin.y, Px(1200));

  wchar_t caption[64] = {};
  GetWindowTextW(Hwnd(), caption, 64);
  EXPECT_STREQ(caption, L"Натройки");
  const LONG_PTR style = GetWindowLongPtrW(Hwnd(), GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & (WS_MAXIMIZEBOX | WS_THICKFRAME));

  double left, top, width, height;
  backend.WindowRect(kWindow, left, top, width, height);
  RECT outer{};
  GetWindowRect(Hwnd(), &outer);
  EXPECT_DOUBLE_EQ(left, outer.left * tpp);
  EXPECT_DOUBLE_EQ(width, (outer.right - outer.left) * tpp);
  backend.MoveWindow(kWindow, 300 * tpp, 200 * tpp);
  GetWindowRect(Hwnd(), &outer);
  EXPECT_EQ(outer.left, 300);
  EXPECT_EQ(outer.top, 200);
}

TEST_F(Win32BackendTest, ControlsSitInsideTheirFramesWithTheirLayoutState) {
  Create();
  backend.SetVisible(kWindow, true);
  // Frames are not parents in Win32: the frame's place is added to the child's.
  EXPECT_EQ(Corner(kFrame1).x, Px(120));
  EXPECT_EQ(Corner(kOption1).x, Px(120 + 240));
  EXPECT_EQ(Corner(kOption1).y, Px(120 + 360));
  EXPECT_EQ(Corner(kOption2).y, Px(120 + 720));

  struct Case {
    int control;
    LONG_PTR type;
    LRESULT check;
    const wchar_t* text;
  };
  const Case cases[] = {
      {kFrame1, BS_GROUPBOX, -1, L"Опции"},
      {kOption1, BS_RADIOBUTTON, BST_UNCHECKED, L"Цвета"},
      {kOption2, BS_RADIOBUTTON, BST_CHECKED, L"Числа"},
      {kCheck1, BS_3STATE, BST_CHECKED, L"Поверх всех окон"},
      {kCmdOk, BS_DEFPUSHBUTTON, -1, L"OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    EXPECT_EQ(Style(c.control) & BS_TYPEMASK, c.type);
    if (c.check >= 0) {
      EXPECT_EQ(SendMessageW(Child(c.control), BM_GETCHECK, 0, 0), c.check);
    }
    wchar_t text[64] = {};
    GetWindowTextW(Child(c.control), text, 64);
    EXPECT_STREQ(text, c.text);
    EXPECT_TRUE(IsWindowVisible(Child(c.control)));
  }
  // The Cyrillic Times New Roman at the real DPI.
  auto font = reinterpret_cast<HFONT>(SendMessageW(Child(kOption1), WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  ASSERT_TRUE(GetObjectW(font, sizeof(lf), &lf));
  EXPECT_STREQ(lf.lfFaceName, L"Times New Roman");
  EXPECT_EQ(lf.lfCharSet, 204);
  EXPECT_EQ(lf.lfHeight, -std::lround(9.75 * GetDpiForSystem() / 72.0));
  // Inside an invisible frame nothing shows.
  EXPECT_FALSE(IsWindowVisible(Child(kFrame5)));
  EXPECT_FALSE(IsWindowVisible(Child(kOption11)));
  // Labels and timers have no native window.
  EXPECT_EQ(Child(kLabel), nullptr);
  EXPECT_EQ(Child(kTimer), nullptr);
}

TEST_F(Win32BackendTest, MeterWindowsAreFixedToolWindows) {
  FormLayout meter;
  meter.name = "FrmGraph";
  meter.caption = " ";
  meter.clientWidth = 3585;
  meter.clientHeight = 975;
  meter.border = BorderStyle::FixedToolWindow;
  meter.showInTaskbar = false;
  Create(meter);
  const LONG_PTR style = GetWindowLongPtrW(Hwnd(), GWL_STYLE);
  EXPECT_TRUE(GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  backend.SetTopmost(kWindow);
  EXPECT_TRUE(IsWindowVisible(Hwnd()));
  EXPECT_TRUE(GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(Win32BackendTest, ClicksAreReportedAndTheRuntimeSetsTheState) {
  Create();
  backend.SetVisible(kWindow, true);
  SendMessageW(Child(kCheck1), BM_CLICK, 0, 0);
  SendMessageW(Child(kOption1), BM_CLICK, 0, 0);
  EXPECT_TRUE(events.Saw("click " + std::to_string(kCheck1)));
  EXPECT_TRUE(events.Saw("click " + std::to_string(kOption1)));
  // Nothing changed by itself: the runtime decides what a click means.
  EXPECT_EQ(SendMessageW(Child(kCheck1), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(Child(kOption1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  backend.SetValue(kCheck1, 2);
  backend.SetValue(kOption1, 1);
  backend.SetValue(kOption2, 0);
  EXPECT_EQ(SendMessageW(Child(kCheck1), BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  EXPECT_EQ(SendMessageW(Child(kOption1), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(Child(kOption2), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(Win32BackendTest, EnterAndEscPressTheDefaultAndTheCancelButton) {
  Create();
  backend.SetVisible(kWindow, true);
  for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
    MSG msg{Hwnd(), WM_KEYDOWN, key, 0, 0, {}};
    EXPECT_TRUE(backend.PreTranslate(msg));
  }
  const std::vector<std::string> expected{"click " + std::to_string(kCmdOk),
                                          "click " + std::to_string(kCmdCancel)};
  std::vector<std::string> clicks;
  for (const auto& e : events.log) {
    if (e.rfind("click", 0) == 0) clicks.push_back(e);
  }
  EXPECT_EQ(clicks, expected);
}

TEST_F(Win32BackendTest, ArrowKeysSelectWithinAnOptionGroupAndTabStopsOnceAtItsSelection) {
  Create();
  backend.SetVisible(kWindow, true);
  // Tab enters the group at its selected option only.
  EXPECT_TRUE(Style(kOption2) & WS_TABSTOP);
  EXPECT_FALSE(Style(kOption1) & WS_TABSTOP);
  EXPECT_TRUE(Style(kCheck1) & WS_TABSTOP);

  auto clicks = [&] {
    std::vector<std::string> seen;
    for (const auto& e : events.log) {
      if (e.rfind("click", 0) == 0) seen.push_back(e);
    }
    events.log.clear();
    return seen;
  };
  const struct {
    int from;
    WPARAM key;
    int focused;
    bool clicked;  // an option not yet selected is clicked, as the mouse would
  } cases[] = {
      {kOption2, VK_UP, kOption1, true},     {kOption2, VK_LEFT, kOption1, true},
      {kOption1, VK_DOWN, kOption2, false},  // already selected: no second click
      {kOption2, VK_DOWN, kOption1, true},   // wraps within the group, never to Check1
      {kOption1, VK_RIGHT, kOption2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
    SetFocus(Child(c.from));
    events.log.clear();
    MSG msg{Child(c.from), WM_KEYDOWN, c.key, 0, 0, {}};
    EXPECT_TRUE(backend.PreTranslate(msg));
    EXPECT_EQ(GetFocus(), Child(c.focused));
    const std::vector<std::string> expected =
        c.clicked ? std::vector<std::string>{"click " + std::to_string(c.focused)}
                  : std::vector<std::string>{};
    EXPECT_EQ(clicks(), expected);
  }

  // The runtime selects: the tab stop follows the selection.
  backend.SetValue(kOption1, 1);
  backend.SetValue(kOption2, 0);
  EXPECT_TRUE(Style(kOption1) & WS_TABSTOP);
  EXPECT_FALSE(Style(kOption2) & WS_TABSTOP);
  // The hidden group's lone option keeps its own stop but is never reached (hidden).
  EXPECT_FALSE(IsWindowVisible(Child(kOption11)));
}

TEST_F(Win32BackendTest, TheCloseBoxOnlyAsks) {
  Create();
  SendMessageW(Hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(events.Saw("close " + std::to_string(kWindow)));
  EXPECT_TRUE(IsWindow(Hwnd()));
}

TEST_F(Win32BackendTest, AClickHandlerMayDestroyItsOwnWindow) {
  Create();
  backend.SetVisible(kWindow, true);
  HWND hwnd = Hwnd();
  events.onClick = [&](int) { backend.DestroyWindow(kWindow); };
  SendMessageW(Child(kCmdOk), BM_CLICK, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(Child(kCheck1), nullptr);
  // Late calls for what is gone are harmless.
  backend.SetText(kLabel, "1%");
  backend.SetValue(kCheck1, 0);
  backend.Repaint(kPicture, Canvas(4, 4));
  backend.SetVisible(kWindow, true);
}

TEST_F(Win32BackendTest, ShowingActivates) {
  Create();
  backend.SetVisible(kWindow, true);
  backend.PumpEvents();
  EXPECT_TRUE(IsWindowVisible(Hwnd()));
  EXPECT_TRUE(events.Saw("activate " + std::to_string(kWindow)));
  backend.SetVisible(kWindow, false);
  EXPECT_FALSE(IsWindowVisible(Hwnd()));
}

// Logoff and shutdown as the system delivers them: every top-level window of the thread is
// asked whether the session may end, then told whether it ends. Our answer is yes at once, and
// the end reaches the runtime only when it really happens, from whichever window hears it.
TEST_F(Win32BackendTest, TheSessionsEndIsAgreedToAtOnceAndReportedWhenItHappens) {
  Create();
  // The system finds the windows it tells as the top-level windows of each thread.
  std::vector<HWND> topLevel;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&topLevel));
  struct Case {
    const char* what;
    HWND hwnd;
  };
  for (const Case& c : {Case{"hidden host", backend.HostWindow()}, Case{"form", Hwnd()}}) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(std::find(topLevel.begin(), topLevel.end(), c.hwnd), topLevel.end());
    for (const LPARAM why : {LPARAM{0}, LPARAM{ENDSESSION_LOGOFF}}) {
      events.log.clear();
      EXPECT_EQ(SendMessageW(c.hwnd, WM_QUERYENDSESSION, 0, why), TRUE);
      SendMessageW(c.hwnd, WM_ENDSESSION, FALSE, why);  // another program called it off
      EXPECT_TRUE(events.log.empty());
      SendMessageW(c.hwnd, WM_ENDSESSION, TRUE, why);
      EXPECT_EQ(events.log, std::vector<std::string>{"session end"});
    }
  }
}

// What a screen reader asks the system's accessible object of a picture box: its name, which the
// box carries as its window text; the window's own caption stays what the layout says.
TEST_F(Win32BackendTest, APictureBoxIsNamedForScreenReaders) {
  Create();
  backend.SetVisible(kWindow, true);
  backend.SetAccessibleText(kPicture, "CPU Usage graph", "CPU Usage: 37%");
  backend.SetAccessibleText(kWindow, "CPU Usage", "CPU Usage: 37%");
  wchar_t text[64] = {};
  GetWindowTextW(Child(kPicture), text, 64);
  EXPECT_STREQ(text, L"CPU Usage graph");
  GetWindowTextW(Hwnd(), text, 64);
  EXPECT_STREQ(text, L"Натройки");

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IAccessible* object = nullptr;
  ASSERT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(Child(kPicture), OBJID_CLIENT, IID_IAccessible,
                                                   reinterpret_cast<void**>(&object))));
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  EXPECT_TRUE(SUCCEEDED(object->get_accName(self, &name)));
  EXPECT_STREQ(name ? name : L"", L"CPU Usage graph");
  SysFreeString(name);
  object->Release();
}

// A new picture invalidates only the pixels that changed, and nothing when none did.
TEST_F(Win32BackendTest, APictureRepaintsOnlyWhatChanged) {
  Create();
  backend.SetVisible(kWindow, true);
  HWND box = Child(kPicture);
  RECT inner{};
  GetClientRect(box, &inner);
  Canvas canvas(inner.right, inner.bottom);
  canvas.Line(0, inner.bottom / 2, inner.right, inner.bottom / 2, Rgb{255, 255, 255});
  backend.Repaint(kPicture, canvas);
  UpdateWindow(box);
  RECT dirty{};
  backend.Repaint(kPicture, canvas);
  EXPECT_FALSE(GetUpdateRect(box, &dirty, FALSE)) << "an unchanged picture repaints nothing";

  const int b = inner.bottom;  // below the label, which covers the top left
  canvas.Box(5, b - 5, 9, b - 2, Rgb{0, 255, 0});
  backend.Repaint(kPicture, canvas);
  ASSERT_TRUE(GetUpdateRect(box, &dirty, FALSE));
  EXPECT_EQ(dirty.left, 5);
  EXPECT_EQ(dirty.top, b - 5);
  EXPECT_EQ(dirty.right, 10);
  EXPECT_EQ(dirty.bottom, b - 1);
  UpdateWindow(box);
  int w = 0, h = 0;
  const auto shown = ClientPixels(box, w, h);
  ASSERT_EQ(w, canvas.Width());
  EXPECT_EQ(shown[(b - 4) * w + 6], 0x00FF00u);
  EXPECT_EQ(shown[(inner.bottom / 2) * w + w - 2], 0xFFFFFFu) << "the rest is still there";
}

TEST_F(Win32BackendTest, APictureShowsItsCanvasWithTheLabelOverIt) {
  Create();
  backend.SetVisible(kWindow, true);
  RECT inner{};
  GetClientRect(Child(kPicture), &inner);
  // The sunken border takes two pixels on each side.
  EXPECT_EQ(inner.right, Px(1200) - 4);
  EXPECT_EQ(inner.bottom, Px(600) - 4);
  EXPECT_TRUE(GetWindowLongPtrW(Child(kPicture), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

  Canvas canvas(inner.right, inner.bottom);
  canvas.Box(0, 0, inner.right / 2 - 1, inner.bottom - 1, Rgb{255, 0, 0});
  canvas.Box(inner.right / 2, 0, inner.right - 1, inner.bottom - 1, Rgb{0, 255, 0});
  canvas.SetPixel(inner.right - 1, inner.bottom - 1, Rgb{0, 0, 255});
  backend.Repaint(kPicture, canvas);
  int w = 0, h = 0;
  const auto shown = ClientPixels(Child(kPicture), w, h);
  ASSERT_EQ(w, canvas.Width());
  ASSERT_EQ(h, canvas.Height());
  // Below the label every pixel is the canvas's own.
  const int labelBottom = Px(255);
  for (int y = labelBottom + 1; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = canvas.Pixel(x, y);
      ASSERT_EQ(shown[y * w + x], (std::uint32_t{c.r} << 16) | (c.g << 8) | c.b)
          << "at " << x << "," << y;
    }
  }
  // The label's white text is drawn over the red within its own box only.
  int white = 0;
  for (int y = 0; y <= labelBottom && y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (shown[y * w + x] == 0xFFFFFF) {
        ++white;
        EXPECT_LT(x, Px(600)) << "text outside the label";
      }
    }
  }
  EXPECT_GT(white, 10);

  backend.SetText(kLabel, "");
  const auto cleared = ClientPixels(Child(kPicture), w, h);
  for (std::size_t i = 0; i < cleared.size(); ++i) ASSERT_NE(cleared[i], 0xFFFFFFu);
}

TEST_F(Win32BackendTest, TimersTickThroughTheMessageLoop) {
  backend.StartTimer(77, 10);
  const DWORD start = GetTickCount();
  while (!events.Saw("timer 77") && GetTickCount() - start < 10000) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    backend.PumpEvents();
  }
  backend.StopTimer(77);
  EXPECT_TRUE(events.Saw("timer 77"));
}

// The meter's tick pumps messages, and it runs while the tray menu is open: the keys typed
// into the menu must still reach the menu.
TEST_F(Win32BackendTest, KeysTypedIntoTheTrayMenuReachItWhileATickPumps) {
  MenuItem show{"show", "Show", false, {}};
  show.items = {MenuItem{"first", "First", false, {}}, MenuItem{"last", "Last", false, {}}};
  MenuItem menu{"menu", "File", false, {show, MenuItem{"exit", "Exit", false, {}}}};
  int ticks = 0;
  events.onTimer = [&](int) {
    ++ticks;
    if (ticks == 1) {
      std::vector<INPUT> keys;
      for (WORD key : {VK_DOWN, VK_RIGHT, VK_UP, VK_RETURN}) {
        for (DWORD flags : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
          INPUT in{};
          in.type = INPUT_KEYBOARD;
          in.ki.wVk = key;
          in.ki.dwFlags = flags;
          keys.push_back(in);
        }
      }
      ASSERT_EQ(SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)), keys.size());
      backend.PumpEvents();
    } else if (ticks == 100) {
      EndMenu();  // the keys were lost: end the menu rather than wait for ever
    }
  };
  backend.StartTimer(77, 50);
  const std::string chosen = backend.PopupMenu(kWindow, menu);
  backend.StopTimer(77);
  EXPECT_EQ(chosen, "last") << "after " << ticks << " ticks";
}

TEST_F(Win32BackendTest, TheTrayCallbackBecomesAMouseMoveOfTheOwningControl) {
  Canvas icon(16, 16, Rgb{0, 255, 0});
  TrayIconData data;
  data.cbSize = 88;
  data.hWnd = 42;
  data.uID = 1;
  data.uFlags = 7;
  data.uCallbackMessage = 512;
  data.hIcon = &icon;
  backend.NotifyIcon(TrayOp::Add, data);
  for (LPARAM message : {WM_MOUSEMOVE, WM_LBUTTONUP, WM_RBUTTONUP}) {
    SendMessageW(backend.Tray().Window(), backend.Tray().CallbackMessage(), 1, message);
  }
  const std::vector<std::string> expected{"move 42 " + std::to_string(std::lround(512 * tpp)),
                                          "move 42 " + std::to_string(std::lround(514 * tpp)),
                                          "move 42 " + std::to_string(std::lround(517 * tpp))};
  EXPECT_EQ(events.log, expected);
  backend.NotifyIcon(TrayOp::Delete, data);
  EXPECT_FALSE(backend.Tray().Shown());
  EXPECT_FALSE(backend.Tray().AddPending());
}

// The shell as the back end sees it: every request recorded, refused while told to (as before
// the taskbar exists).
struct RecordingShell {
  struct Call {
    DWORD message;
    std::wstring tip;
    bool operator==(const Call&) const = default;
  };
  bool refuse = false;
  std::vector<Call> calls;
};

TrayIconData TipRecord(const char* tip) {
  TrayIconData data;
  data.uID = 1;
  data.uFlags = 7;
  data.hWnd = 42;
  std::snprintf(data.szTip.data(), data.szTip.size(), "%s", tip);
  return data;
}

class TrayRetryTest : public Win32BackendTest {
 protected:
  TrayRetryTest() {
    backend.Tray().SetShellCall([this](DWORD message, NOTIFYICONDATAW& nid) {
      shell.calls.push_back({message, nid.szTip});
      return !shell.refuse;
    });
    backend.Tray().SetRetryInterval(20);
  }
  // Runs the message loop until the icon is in, at most ten seconds.
  void PumpUntilShown() {
    const DWORD start = GetTickCount();
    while (!backend.Tray().Shown() && GetTickCount() - start < 10000) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      backend.PumpEvents();
    }
  }
  RecordingShell shell;
};

TEST_F(TrayRetryTest, AnAddRefusedAtStartIsRetriedWithTheLatestRecord) {
  shell.refuse = true;
  EXPECT_FALSE(backend.NotifyIcon(TrayOp::Add, TipRecord("")));
  EXPECT_TRUE(backend.Tray().AddPending());
  // Ticks go on while there is no taskbar: kept, not sent.
  shell.calls.clear();
  EXPECT_FALSE(backend.NotifyIcon(TrayOp::Modify, TipRecord("CPU Usage: 37%")));
  EXPECT_TRUE(shell.calls.empty());

  shell.refuse = false;
  PumpUntilShown();
  ASSERT_TRUE(backend.Tray().Shown());
  EXPECT_FALSE(backend.Tray().AddPending());
  ASSERT_FALSE(shell.calls.empty());
  EXPECT_EQ(shell.calls.back(), (RecordingShell::Call{NIM_ADD, L"CPU Usage: 37%"}));

  shell.calls.clear();
  EXPECT_TRUE(backend.NotifyIcon(TrayOp::Modify, TipRecord("CPU Usage: 5%")));
  EXPECT_EQ(shell.calls, (std::vector<RecordingShell::Call>{{NIM_MODIFY, L"CPU Usage: 5%"}}));
}

TEST_F(TrayRetryTest, TaskbarCreatedAddsTheIconAgainUntilItIsTaken) {
  ASSERT_TRUE(backend.NotifyIcon(TrayOp::Add, TipRecord("")));
  backend.NotifyIcon(TrayOp::Modify, TipRecord("CPU Usage: 12%"));
  shell.calls.clear();
  SendMessageW(backend.Tray().Window(), backend.Tray().TaskbarCreatedMessage(), 0, 0);
  EXPECT_EQ(shell.calls, (std::vector<RecordingShell::Call>{{NIM_ADD, L"CPU Usage: 12%"}}));

  // A new taskbar that is not ready for icons yet: tried again until it takes it.
  shell.refuse = true;
  SendMessageW(backend.Tray().Window(), backend.Tray().TaskbarCreatedMessage(), 0, 0);
  EXPECT_FALSE(backend.Tray().Shown());
  EXPECT_TRUE(backend.Tray().AddPending());
  shell.refuse = false;
  PumpUntilShown();
  EXPECT_TRUE(backend.Tray().Shown());

  // Once deleted (Exit), the icon stays away.
  backend.NotifyIcon(TrayOp::Delete, TipRecord("CPU Usage: 12%"));
  shell.calls.clear();
  SendMessageW(backend.Tray().Window(), backend.Tray().TaskbarCreatedMessage(), 0, 0);
  EXPECT_TRUE(shell.calls.empty());
}

TEST_F(Win32BackendTest, TheTrayKeepsOnlyTheIconOnShow) {
  Canvas green(16, 16, Rgb{0, 255, 0}), red(20, 20, Rgb{255, 0, 0});
  green.Clear();
  red.Clear();
  TrayIconData data;
  data.uID = 1;
  data.uFlags = 7;
  backend.NotifyIcon(TrayOp::Add, data);  // no picture yet: no icon
  EXPECT_EQ(backend.Tray().IconsMade(), 0);
  data.hIcon = &green;
  for (int tick = 0; tick < 5; ++tick) backend.NotifyIcon(TrayOp::Modify, data);
  EXPECT_EQ(backend.Tray().IconsMade(), 1) << "the same picture is not made again per tick";
  for (int tick = 0; tick < 200; ++tick) {
    data.hIcon = tick % 2 ? &green : &red;
    backend.NotifyIcon(TrayOp::Modify, data);
  }
  // Every change made a fresh icon and released the one before: no icon per picture shown.
  EXPECT_EQ(backend.Tray().IconsMade(), 201);
  EXPECT_EQ(backend.CachedIconCount(), 0u) << "window icons are kept apart";
  HICON shown = backend.Tray().IconFor(&green);
  EXPECT_EQ(backend.Tray().IconFor(&green), shown);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(backend.Tray().IconFor(&red), &info));
  BITMAP bm{};
  GetObjectW(info.hbmColor, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, backend.Tray().IconSize());  // the shell's size, not the picture's 20
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_EQ(GetIconInfo(shown, &info), FALSE) << "the replaced icon is destroyed";
  backend.NotifyIcon(TrayOp::Delete, data);
}

// ---- DPI: pictures and the tray icon shown bigger by whole-pixel repetition

// What the system sends when the window moves to a monitor of another DPI.
// A picture whose every pixel differs from its neighbours, so a shift or a scaling shows.
void PaintGradient(Canvas& canvas) {
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      canvas.SetPixel(
          x, y,
          Rgb{static_cast<std::uint8_t>(3 * x + 1), static_cast<std::uint8_t>(7 * y + 1), 200});
    }
  }
}

TEST_F(Win32BackendTest, APictureRepeatsItsPixelsByTheWindowsDpiCentredInItsBox) {
  // The box is 1200 x 600 twips less its border at the DPI; the picture 76 x 36 pixels.
  struct Case {
    UINT dpi;
    int box, factor, left, top;
  };
  for (const Case& c :
       {Case{96, 76, 1, 0, 0}, Case{144, 116, 1, 20, 10}, Case{192, 156, 2, 2, 2}}) {
    SCOPED_TRACE(c.dpi);
    Create();
    backend.SetVisible(kWindow, true);
    ChangeDpi(Hwnd(), c.dpi);
    // The picture is in pixels of 96 DPI, whatever the screen: 1200 x 600 twips less the border.
    Canvas canvas(1200 / 15 - 4, 600 / 15 - 4);
    PaintGradient(canvas);
    backend.SetText(kLabel, "");
    backend.Repaint(kPicture, canvas);
    int w = 0, h = 0;
    const auto shown = ClientPixels(Child(kPicture), w, h);
    EXPECT_EQ(w, c.box);  // the box follows the DPI
    const PicturePlacement at = PlacePicture(canvas.Width(), canvas.Height(), w, h, c.dpi);
    EXPECT_EQ(at.factor, c.factor);
    EXPECT_EQ(at.left, c.left);
    EXPECT_EQ(at.top, c.top);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int px = x - at.left, py = y - at.top;
        std::uint32_t expected = 0;  // the black background around the picture
        if (px >= 0 && py >= 0 && px < canvas.Width() * at.factor &&
            py < canvas.Height() * at.factor) {
          const Rgb p = canvas.Pixel(px / at.factor, py / at.factor);
          expected = (std::uint32_t{p.r} << 16) | (std::uint32_t{p.g} << 8) | p.b;
        }
        ASSERT_EQ(shown[y * w + x], expected) << "at " << x << "," << y;
      }
    }
    backend.DestroyWindow(kWindow);
  }
}

// A picture held at the window's resolution (what the runtime makes for a drawn picture box at
// 125 to 175%) is shown pixel for pixel, centred, and fills its box to the pixel or two that
// the border's fixed width leaves.
TEST_F(Win32BackendTest, APictureHeldAtTheWindowsResolutionIsShownPixelForPixel) {
  for (const UINT dpi : {120u, 144u, 168u}) {
    SCOPED_TRACE(dpi);
    Create();
    backend.SetVisible(kWindow, true);
    ChangeDpi(Hwnd(), dpi);
    Canvas canvas = Canvas::AtScale(1200 / 15 - 4, 600 / 15 - 4, dpi / 96.0);
    PaintGradient(canvas);
    backend.SetText(kLabel, "");
    backend.Repaint(kPicture, canvas);
    int w = 0, h = 0;
    const auto shown = ClientPixels(Child(kPicture), w, h);
    ASSERT_GE(w, canvas.Width());
    ASSERT_GE(h, canvas.Height());
    EXPECT_LE(w - canvas.Width(), 3);
    EXPECT_LE(h - canvas.Height(), 3);
    const int left = (w - canvas.Width()) / 2, top = (h - canvas.Height()) / 2;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int px = x - left, py = y - top;
        std::uint32_t expected = 0;
        if (px >= 0 && py >= 0 && px < canvas.Width() && py < canvas.Height()) {
          const Rgb p = canvas.Pixel(px, py);
          expected = (std::uint32_t{p.r} << 16) | (std::uint32_t{p.g} << 8) | p.b;
        }
        ASSERT_EQ(shown[y * w + x], expected) << "at " << x << "," << y;
      }
    }
    backend.DestroyWindow(kWindow);
  }
}

TEST_F(Win32BackendTest, ShowingAMinimisedWindowRestoresIt) {
  Create();
  backend.SetVisible(kWindow, true);
  ShowWindow(Hwnd(), SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(Hwnd()));
  backend.SetVisible(kWindow, true);
  EXPECT_FALSE(IsIconic(Hwnd()));
  EXPECT_TRUE(IsWindowVisible(Hwnd()));
}

// The icon the shell is given, as 0xAARRGGBB pixels.
Canvas IconPixels(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return Canvas();
  BITMAP bm{};
  GetObjectW(info.hbmColor, sizeof(bm), &bm);
  Canvas out(bm.bmWidth, bm.bmHeight);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = bm.bmWidth;
  bi.bmiHeader.biHeight = -bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  std::vector<std::uint32_t> bits(static_cast<std::size_t>(bm.bmWidth) * bm.bmHeight);
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, info.hbmColor, 0, bm.bmHeight, bits.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  for (int y = 0; y < bm.bmHeight; ++y) {
    for (int x = 0; x < bm.bmWidth; ++x) out.SetPixelArgb(x, y, bits[y * bm.bmWidth + x]);
  }
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return out;
}

TEST_F(Win32BackendTest, TheTrayIconIsMadeAtTheShellsSmallIconSizeForTheDpi) {
  std::vector<HICON> given;
  backend.Tray().SetShellCall([&given](DWORD message, NOTIFYICONDATAW& nid) {
    if (message != NIM_DELETE) given.push_back(nid.hIcon);
    return true;
  });
  Canvas gauge(20, 20);  // every pixel its own colour, as wide as the colour gauge
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      gauge.SetPixel(
          x, y,
          Rgb{static_cast<std::uint8_t>(10 * x + 5), static_cast<std::uint8_t>(10 * y + 5), 99});
    }
  }
  TrayIconData data = TipRecord("CPU Usage: 1%");
  data.hIcon = &gauge;
  ASSERT_TRUE(backend.NotifyIcon(TrayOp::Add, data));
  for (UINT dpi : {96u, 120u, 144u, 192u, 288u}) {
    SCOPED_TRACE(dpi);
    given.clear();
    backend.Tray().SetDpi(dpi);  // the shell modifies the icon at once
    const int asked = GetSystemMetricsForDpi(SM_CXSMICON, dpi);
    EXPECT_EQ(backend.Tray().IconSize(), asked);
    ASSERT_EQ(given.size(), 1u);
    const Canvas delivered = IconPixels(given[0]);
    ASSERT_EQ(delivered.Width(), asked);
    ASSERT_EQ(delivered.Height(), asked);
    const Canvas expected = IconForSlot(gauge, asked);
    for (int y = 0; y < asked; ++y) {
      for (int x = 0; x < asked; ++x) {
        if (!expected.Opaque(x, y)) continue;  // the shell keeps the transparent margin
        ASSERT_EQ(delivered.PixelArgb(x, y) & 0xFFFFFF, expected.PixelArgb(x, y) & 0xFFFFFF)
            << "at " << x << "," << y;
      }
    }
  }
  // A new taskbar: the icon is made again at the system's own size.
  given.clear();
  SendMessageW(backend.Tray().Window(), backend.Tray().TaskbarCreatedMessage(), 0, 0);
  ASSERT_FALSE(given.empty());
  EXPECT_EQ(IconPixels(given.back()).Width(),
            GetSystemMetricsForDpi(SM_CXSMICON, GetDpiForSystem()));
  backend.NotifyIcon(TrayOp::Delete, data);
}

}  // namespace
}  // namespace vel::test
