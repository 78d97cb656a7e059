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

// The session manager's save request (a checkpoint, or a logout that may be cancelled) writes
// what "Exit" writes and the program goes on; the end comes later, as its own event.
TEST_F(ControllerTest, SessionSaveWritesWhatExitWritesAndGoesOn) {
  Start();
  ChooseFromTray("MenuGraph");
  const int id = ControllerSamplerId();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    WriteSettingsFile("[settings]\r\nremark=by hand\r\n");
    app->OnSessionSave();
    EXPECT_EQ(ReadBytes(SettingsPath()), Fixture("graph_chosen.inf"));
  }
  EXPECT_FALSE(backend.ended);
  EXPECT_EQ(backend.trayDeletes, 0);
  EXPECT_EQ(samplers.Count(std::to_string(id) + " Terminate"), 0);
  EXPECT_TRUE(backend.timers.at(Main().timer("tmrRefresh").Handle()).running);
  app->OnSessionEnd();
  EXPECT_TRUE(backend.ended);
  EXPECT_EQ(ReadBytes(SettingsPath()), Fixture("graph_chosen.inf"));
  // Once the session ends, a late save request writes nothing more.
  WriteSettingsFile("late");
  app->OnSessionSave();
  EXPECT_EQ(ReadBytes(SettingsPath()), "late");
}

// A manager asks every program that registers to save at once, while it still starts: the file
// then holds just what the start read, and is left as it is.
TEST_F(ControllerTest, SessionSaveDuringTheStartWritesNothing) {
  const std::string handMade = "[SETTINGS]\r\nsoption8 = -1\r\nremark=by hand\r\n";
  WriteSettingsFile(handMade);
  samplers.onInitialize = [&](int) { app->OnSessionSave(); };
  Start();
  EXPECT_EQ(ReadBytes(SettingsPath()), handMade);
  EXPECT_FALSE(backend.ended);
  EXPECT_EQ(VisibleMeters(), std::vector<std::string>{"FrmGraph"});
}

// The end of the session while a box of the start is open: nobody answers it at a logout, so
// it is closed, no later box shows, the start completes and Exit's steps run.
TEST_F(ControllerTest, SessionEndClosesTheBoxesOfTheStart) {
  const struct {
    const char* what;
    const char* scheck2;
    bool readingFails;
  } cases[] = {
      {"autostart could not be set (while the file is applied)", "scheck2=1", false},
      {"the first reading failed", "scheck2=0", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    program.reset();
    app.reset();
    backend = HeadlessBackend();
    samplers = SamplerScript();
    WriteSettingsFile(SettingsText({"scheck1=1", c.scheck2, "soption8=True"}));
    autostart.refuse = AutostartFailure{"/home/u/.config/autostart/velmora.desktop", false};
    if (c.readingFails) samplers.reading = std::nullopt;
    int boxes = 0;
    backend.onMessageBox = [&](const std::string&, const std::string&) {
      if (++boxes > 1) return;
      app->OnSessionEnd();
      EXPECT_FALSE(backend.ended) << "Exit ran before the start was complete";
      // The meters tick on while the box is open: their failures open no box now.
      backend.Advance(3000);
    };
    Start();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Count(backend.log, "CloseMessageBoxes 1"), 1);
    EXPECT_TRUE(backend.ended);
    const std::string written = ReadBytes(SettingsPath());
    EXPECT_NE(written.find("soption8=True\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("scheck2=0\r\n"), std::string::npos) << "the box shows what holds";
  }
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
