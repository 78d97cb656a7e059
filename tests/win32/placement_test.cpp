// Windows placed by the runtime through the real Win32 back end lie inside the system's work
// area: a taskbar of another size (set here with SPI_SETWORKAREA and put back afterwards) moves
// them as little as needed, and a window the area can hold stays at its place. The test command
// runs this suite again at 144, 192 and 288 DPI on a 1280 x 800 screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "resources/about_layout.h"
#include "resources/meter_layouts.h"
#include "tests/core/toolkit/test_form.h"
#include "toolkit/application.h"
#include "toolkit/win32/win32_backend.h"

namespace vel::test {
namespace {

using win32::Win32Backend;

class Win32Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &saved_, 0);
    backend.SetEndAction([] {});
  }
  void TearDown() override { SystemParametersInfoW(SPI_SETWORKAREA, 0, &saved_, 0); }
  void SetWorkArea(RECT r) {
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETWORKAREA, 0, &r, 0));
    RECT now{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &now, 0);
    ASSERT_TRUE(EqualRect(&now, &r));
  }
  RECT Outer(Form& form) {
    RECT r{};
    GetWindowRect(backend.WindowHandle(form.Handle()), &r);
    return r;
  }
  int Px(double twips) const { return static_cast<int>(std::lround(twips / tpp)); }

  RECT saved_{};
  Win32Backend backend{GetModuleHandleW(nullptr)};
  Application app{backend, AppFacts{"C:\\velmora", "velmora", "Velmora", 1, 0, 0}};
  const double tpp = backend.TwipsPerPixelX();
};

TEST_F(Win32Placement, TheAboutWindowsFrameOpensAtItsPlaceOrAsNearAsTheWorkAreaAllows) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    const char* name;
    RECT area;
  } cases[] = {
      {"the whole screen", RECT{0, 0, sw, sh}},
      // A work area that ends left of and above the layout's place, as a 1280 x 800 screen
      // at 192 DPI does.
      {"a small work area", RECT{0, 0, Px(7620) + 100, Px(6930) + 60}},
      {"a tall taskbar at the bottom", RECT{0, 0, sw, Px(6930) + 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWorkArea(c.area);
    TestForm about(app, AboutLayout("velmora.example.org", ""));
    about.Show();
    const RECT r = Outer(about);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // By its outer frame at the place, moved only as far as needed.
    EXPECT_EQ(r.left, std::min(Px(7620), static_cast<int>(c.area.right) - w));
    EXPECT_EQ(r.top, std::min(Px(6930), static_cast<int>(c.area.bottom) - h));
    about.Unload();
  }
}

TEST_F(Win32Placement, LowerRightStandsOnTheTaskbar) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  for (const int taskbar : {0, 48}) {
    SCOPED_TRACE(taskbar);
    SetWorkArea(RECT{0, 0, sw, sh - taskbar});
    TestForm meter(app, LittleBarLayout());
    meter.Load();
    // What the Lower Right formula asks for: SW - W across, SH - H - 500 down.
    meter.Move(sw * tpp - meter.Width(), sh * tpp - meter.Height() - 500);
    const RECT r = Outer(meter);
    EXPECT_EQ(r.right, sw);
    EXPECT_EQ(r.bottom, std::min(sh - Px(500), sh - taskbar));
    meter.Unload();
  }
}

// On the screen and the work area as the system has them (Wine's taskbar at the bottom): the
// about window wholly inside, at its place if it fits there; a big bar at Lower Right flush
// with the right edge, and when it is taller than the work area (288 DPI on 800 lines) with
// its title bar at the top of it.
TEST_F(Win32Placement, OnTheSystemsScreenTheAboutWindowAndABigBarLieInsideTheWorkArea) {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  std::printf("%u DPI, screen %d x %d, work area %ld,%ld - %ld,%ld\n", GetDpiForSystem(), sw, sh,
              area.left, area.top, area.right, area.bottom);
  TestForm about(app, AboutLayout("velmora.example.org", ""));
  about.Show();
  RECT r = Outer(about);
  EXPECT_GE(r.left, area.left);
  EXPECT_GE(r.top, area.top);
  EXPECT_LE(r.right, area.right);
  EXPECT_LE(r.bottom, area.bottom);
  EXPECT_EQ(r.left, std::min(Px(7620), static_cast<int>(area.right - (r.right - r.left))));
  EXPECT_EQ(r.top, std::min(Px(6930), static_cast<int>(area.bottom - (r.bottom - r.top))));
  about.Unload();

  TestForm bar(app, BigBarLayout());
  bar.Load();
  bar.Move(sw * tpp - bar.Width(), sh * tpp - bar.Height() - 500);
  r = Outer(bar);
  EXPECT_EQ(r.right, std::min(sw, static_cast<int>(area.right)));
  if (r.bottom - r.top > area.bottom - area.top) {
    EXPECT_EQ(r.top, area.top) << "taller than the work area: its top-left stays inside";
  } else {
    EXPECT_LE(r.bottom, std::min(sh - Px(500), static_cast<int>(area.bottom)));
    EXPECT_GE(r.top, area.top);
  }
  bar.Unload();
}

}  // namespace
}  // namespace vel::test
