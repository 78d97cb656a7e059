// The controller and the table of meter kinds: the order in which each display mode unloads the
// other windows, the order the refresh interval reaches them, and a window missing from the
// wiring, which stops the program instead of quietly leaving a mode without its window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controller_fixture.h"

namespace vel::test {
namespace {

using Names = std::vector<std::string>;

// The entries of the log after `from` that start with `prefix`, the prefix taken off.
Names LoggedAfter(const HeadlessBackend& backend, std::size_t from, const std::string& prefix) {
  Names found;
  for (std::size_t i = from; i < backend.log.size(); ++i) {
    if (backend.log[i].rfind(prefix, 0) == 0) found.push_back(backend.log[i].substr(prefix.size()));
  }
  return found;
}

TEST_F(ControllerTest, EachModeUnloadsTheOthersInItsOrderThenShowsItsOwn) {
  const struct {
    const char* option;
    Names unloaded;
    const char* shown;
  } cases[] = {
      {"Option6", {"FrmGraph", "FrmLittleBar", "FrmLittleBarGraph", "FrmNumber"}, "FrmBigBar"},
      {"Option7", {"FrmGraph", "FrmBigBar", "FrmLittleBarGraph", "FrmNumber"}, "FrmLittleBar"},
      {"Option8", {"FrmLittleBar", "FrmBigBar", "FrmLittleBarGraph", "FrmNumber"}, "FrmGraph"},
      {"Option9", {"FrmLittleBar", "FrmBigBar", "FrmGraph", "FrmNumber"}, "FrmLittleBarGraph"},
      {"Option10", {"FrmLittleBar", "FrmBigBar", "FrmGraph", "FrmLittleBarGraph"}, "FrmNumber"},
  };
  Start();  // no file: every meter window loaded and hidden
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    // Every window loaded again, so that each unload shows in the log.
    Main().ApplyRefreshInterval(1000);
    ASSERT_EQ(LoadedMeters(), kMeterNames);
    const std::size_t from = backend.log.size();
    backend.Click("FrmMain", c.option);
    backend.Deliver();
    EXPECT_EQ(LoggedAfter(backend, from, "DestroyWindow "), c.unloaded);
    EXPECT_EQ(LoggedAfter(backend, from, "Show "), Names{c.shown});
    EXPECT_EQ(VisibleMeters(), Names{c.shown});
  }
}

// Both go through the windows in the order FrmGraph, FrmLittleBar, FrmLittleBarGraph,
// FrmNumber, FrmBigBar.
const Names kOrder{"FrmGraph", "FrmLittleBar", "FrmLittleBarGraph", "FrmNumber", "FrmBigBar"};

TEST_F(ControllerTest, TheIntervalReachesTheWindowsInOrder) {
  Start();
  const std::size_t from = backend.log.size();
  backend.Click("FrmMain", "Option5");
  backend.Deliver();
  Names started;
  for (const std::string& entry : LoggedAfter(backend, from, "StartTimer ")) {
    if (entry.find(".Timer1 2000") != std::string::npos)
      started.push_back(entry.substr(0, entry.find('.')));
  }
  EXPECT_EQ(started, kOrder);
}

TEST_F(ControllerTest, ATrayOnlyStartUnloadsTheWindowsInOrder) {
  WriteSettingsFile(SettingsText({"scheck3=1"}));
  Start();
  EXPECT_EQ(LoggedAfter(backend, 0, "DestroyWindow "), kOrder);
}

using ControllerDeathTest = ControllerTest;

TEST_F(ControllerDeathTest, AMeterWindowMissingFromTheWiringStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        // The controller alone, without the windows the program builds from the table.
        AppFacts facts;
        facts.directory = dir.Str();
        Application lone(backend, facts);
        ControllerServices services;
        services.settingsPath = SettingsPath();
        FrmMain main(lone, std::move(services));
        main.Load();
      },
      "no meter window FrmGraph");
}

}  // namespace
}  // namespace vel::test
