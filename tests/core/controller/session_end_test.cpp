// The end of the user's session saves like "Exit", once, and never a half-applied start; a
// later start of the program hands over to the running one.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "platform/single_instance.h"

namespace vel::test {
namespace {

std::string Fixture(const std::string& name) {
  return ReadBytes(std::string(VELMORA_FIXTURES) + "/controller/" + name);
}

int Count(const std::vector<std::string>& log, const std::string& entry) {
  return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

TEST_F(ControllerTest, SessionEndWritesWhatExitWritesAndEnds) {
  Start();
  ChooseFromTray("MenuGraph");
  const int id = ControllerSamplerId();
  app->OnSessionEnd();  // as the back end reports it
  EXPECT_EQ(ReadBytes(SettingsPath()), Fixture("graph_chosen.inf"));
  EXPECT_EQ(backend.trayDeletes, 1);
  EXPECT_EQ(samplers.Count(std::to_string(id) + " Terminate"), 1);
  EXPECT_TRUE(backend.ended);
}

// A second signal, or the session's end arriving while "Exit" runs its pumps, changes nothing.
TEST_F(ControllerTest, SessionEndAskedAgainDuringTheShutdownRunsOnce) {
  Start();
  ChooseFromTray("MenuGraph");
  const int id = ControllerSamplerId();
  int writes = 0;
  samplers.onTerminate = [&](int) { ++writes; };
  // Queued now, delivered by the pump right after the file is written.
  backend.Post([&] { app->OnSessionEnd(); });
  backend.Post([&] { app->OnSessionEnd(); });
  ChooseFromTray("menuExit");
  app->OnSessionEnd();
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(samplers.Count(std::to_string(id) + " Terminate"), 1);
  EXPECT_EQ(Count(backend.log, "NotifyIcon Delete"), 1);
  EXPECT_EQ(Count(backend.log, "End"), 1);
  EXPECT_EQ(ReadBytes(SettingsPath()), Fixture("graph_chosen.inf"));
}

// The end arrives while the start still applies the file (here as the speed option loads the
// meter windows, before the display mode is applied): saving then would write a half-applied
// start over the user's file. It runs once the start is complete.
TEST_F(ControllerTest, SessionEndDuringTheStartWaitsForItsEnd) {
  WriteSettingsFile(Fixture("graph_chosen.inf"));
  bool asked = false;
  samplers.onInitialize = [&](int) {
    if (asked) return;
    asked = true;
    app->OnSessionEnd();
  };
  Start();
  ASSERT_TRUE(asked);
  EXPECT_TRUE(backend.ended);
  EXPECT_EQ(ReadBytes(SettingsPath()), Fixture("graph_chosen.inf"));
}

TEST_F(ControllerTest, HandOverBringsTheSettingsWindowForward) {
  WriteSettingsFile(Fixture("graph_chosen.inf"));
  Start();
  backend.Deliver();
  ASSERT_FALSE(backend.Visible("FrmMain"));
  const std::size_t logged = backend.log.size();
  Main().BringForward();
  EXPECT_TRUE(backend.Visible("FrmMain"));
  // Asked again while it shows: brought forward again, nothing else happens.
  Main().BringForward();
  std::vector<std::string> since(backend.log.begin() + static_cast<long>(logged),
                                 backend.log.end());
  EXPECT_EQ(std::count_if(since.begin(), since.end(),
                          [](const std::string& e) { return e.starts_with("NotifyIcon"); }),
            0);
  EXPECT_FALSE(backend.ended);
}

class FakeInstance : public SingleInstance {
 public:
  bool first = true;
  bool reachable = true;
  std::vector<std::string> calls;
  bool Claim() override {
    calls.push_back("Claim");
    return first;
  }
  bool HandOver() override {
    calls.push_back("HandOver");
    return reachable;
  }
  void Listen(std::function<void()>) override { calls.push_back("Listen"); }
};

TEST(SingleInstanceTest, OnlyALaterStartHandsOverAndEnds) {
  const struct {
    const char* what;
    bool first, reachable;
    std::optional<int> exitCode;
    std::vector<std::string> calls;
  } cases[] = {
      {"first start goes on", true, true, std::nullopt, {"Claim"}},
      {"later start hands over and ends with 0", false, true, 0, {"Claim", "HandOver"}},
      {"later start that is not answered ends with 1", false, false, 1, {"Claim", "HandOver"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeInstance instance;
    instance.first = c.first;
    instance.reachable = c.reachable;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(HandOverToRunningProgram(instance), c.exitCode);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(instance.calls, c.calls);
    EXPECT_EQ(said.empty(), c.exitCode != 1) << said;
  }
}

}  // namespace
}  // namespace vel::test
