// "Exit": the settings file written byte for byte, the tray icon removed, the controller's
// sampler terminated once after its timer stopped, and the process ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>

#include <csignal>
#endif

#include "controller/settings_file.h"
#include "controller_fixture.h"

namespace vel::test {
namespace {

std::string Fixture(const std::string& name) {
  return ReadBytes(std::string(VELMORA_FIXTURES) + "/controller/" + name);
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ControllerTest, ExitAfterChoosingTheGraphWritesTheExampleFile) {
  Start();
  ChooseFromTray("MenuGraph");
  ChooseFromTray("menuExit");
  const std::string expected = Fixture("graph_chosen.inf");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ReadBytes(SettingsPath()), expected);
  EXPECT_TRUE(backend.ended);
}

TEST_F(ControllerTest, ExitRemovesTheIconAndTerminatesTheControllerSamplerOnce) {
  WriteSettingsFile(SettingsText({"soption8=True"}));
  Start();
  const int id = ControllerSamplerId();
  bool timerRunningAtTerminate = true;
  samplers.onTerminate = [&](int) {
    timerRunningAtTerminate = backend.TimerRunning("FrmMain", "tmrRefresh");
  };
  ChooseFromTray("menuExit");

  EXPECT_EQ(backend.trayDeletes, 1);
  EXPECT_FALSE(backend.trayPresent);
  EXPECT_EQ(samplers.Count(std::to_string(id) + " Terminate"), 1);
  EXPECT_FALSE(timerRunningAtTerminate);
  EXPECT_EQ(samplers.calls.back(), std::to_string(id) + " Terminate");  // nothing queried after
  // Only the controller's sampler: the meter windows' are left alone, and so are the windows.
  int terminates = 0;
  for (const std::string& call : samplers.calls) terminates += call.ends_with(" Terminate");
  EXPECT_EQ(terminates, 1);
  EXPECT_TRUE(FormNamed("FrmGraph").Visible());
  EXPECT_EQ(Main().Sampler(), nullptr);
  EXPECT_TRUE(backend.ended);
  // The order of the shutdown: file, icon, timer, then the end.
  const std::vector<std::string> order = {"NotifyIcon Delete", "StopTimer FrmMain.tmrRefresh",
                                          "End"};
  std::vector<std::string> seen;
  for (const std::string& entry : backend.log) {
    if (std::find(order.begin(), order.end(), entry) != order.end()) seen.push_back(entry);
  }
  EXPECT_EQ(seen, order);
}

TEST_F(ControllerTest, ExitWritesTheControlsWhateverTheFileHeld) {
  // Keys out of order, capital letters, extra lines and keys, a value the controls refused.
  WriteSettingsFile(
      "; hand-made\r\n[SETTINGS]\r\nsoption17=True\r\nextra=1\r\nSCHECK1 = 2\r\n"
      "scheck3=7\r\nsoption5=true\r\n[other]\r\nscheck2=1\r\n");
  Start();
  ChooseFromTray("menuExit");
  const std::string expected =
      SettingsText({"scheck1=2",       "scheck2=0",       "scheck3=0",       "soption1=False",
                    "soption2=True",   "soption3=False",  "soption4=False",  "soption5=True",
                    "soption6=False",  "soption7=False",  "soption8=False",  "soption9=False",
                    "soption10=False", "soption11=False", "soption12=False", "soption13=False",
                    "soption14=False", "soption15=False", "soption16=False", "soption17=True"});
  EXPECT_EQ(ReadBytes(SettingsPath()), expected);
  EXPECT_EQ(autostart.calls, std::vector<std::string>{});  // [other] is not our section
}

// Changes that cannot be saved are said once on stderr, naming the path, and the end goes on.
TEST_F(ControllerTest, ExitWithoutAWritableFolderSaysSoOnceAndStillEnds) {
  // A regular file where the folder should be (XDG_CONFIG_HOME naming a file): nothing can be
  // created below it.
  WriteBytes(dir / "blocker", "x");
  settingsPathOverride = (dir.Path() / "blocker" / "Settings.inf").string();
  Start();
  ::testing::internal::CaptureStderr();
  app->OnSessionSave();  // a session save fails first
  ChooseFromTray("menuExit");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "velmora: cannot save the settings to " + *settingsPathOverride +
                      "; the changes of this run are lost\n");
  EXPECT_EQ(ReadBytes(dir / "blocker"), "x");
  EXPECT_EQ(backend.trayDeletes, 1);
  EXPECT_TRUE(backend.ended);
}

TEST_F(ControllerTest, ExitMakesTheMissingSettingsFolder) {
  settingsPathOverride = (dir.Path() / "config" / "velmora" / "Settings.inf").string();
  Start();
  ChooseFromTray("menuExit");
  EXPECT_EQ(ReadBytes(*settingsPathOverride).substr(0, 12), "[settings]\r\n");
}

TEST_F(ControllerTest, ExitLeavesNoTemporaryFileBehind) {
  WriteSettingsFile(SettingsText({"soption8=True"}));
  Start();
  ChooseFromTray("menuExit");
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"Settings.inf"});
}

#if defined(__linux__)
// A write cut short (here by a file size limit, as a full disk would) must leave the old file
// whole instead of a short one.
TEST_F(ControllerTest, InterruptedWriteKeepsTheOldFile) {
  const std::string old = Fixture("graph_chosen.inf");
  WriteSettingsFile(old);
  Start();
  Main().check("Check1").SetValue(0);  // something to write that differs

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Main().WriteSettings();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(ReadBytes(SettingsPath()), old);
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"Settings.inf"});

  // Without the limit the same write goes through.
  Main().WriteSettings();
  EXPECT_EQ(ReadBytes(SettingsPath()).substr(0, 23), "[settings]\r\nscheck1=0\r\n");
}
#endif

}  // namespace
}  // namespace vel::test
