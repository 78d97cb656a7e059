// The program's samplers (the tray's and the five meter windows') share one read of the
// counters when their timers tick together, on the headless back end's clock.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <filesystem>
#include <memory>

#include "controller_fixture.h"
#include "sampling/load_sampler.h"
#include "sampling/proc_stat_counters.h"

namespace vel::test {
namespace {

TEST_F(ControllerTest, SamplersOfOneTickShareOneReadAndTwoTicksDoNot) {
  // The file does not move, so every reading is 100; what counts is how often it is read.
  const std::filesystem::path root =
      std::filesystem::path(VELMORA_FIXTURES) / "sampling" / "normal";
  const auto reads = std::make_shared<ProcStatReads>(
      root.string(), [this] { return backend.Now() * std::int64_t{1'000'000}; });
  samplerFactory = PlatformSamplerFactory(reads);
  WriteSettingsFile(SettingsText({"soption8=True"}));  // the graph shown, the others hidden
  Start();
  ASSERT_EQ(LoadedMeters(), kMeterNames);
  for (const std::string& name : kMeterNames) {
    ASSERT_TRUE(backend.TimerRunning(name, "Timer1")) << name;
  }
  ASSERT_TRUE(backend.TimerRunning("FrmMain", "tmrRefresh"));

  const std::uint64_t before = reads->ReadsMade();
  backend.Advance(1000);
  EXPECT_EQ(reads->ReadsMade(), before + 1) << "six samplers ticking together read once";
  EXPECT_EQ(backend.Text("FrmGraph", "lblCpuUsage"), "100%");
  EXPECT_EQ(backend.TrayTip(), "CPU Usage: 100%");
  backend.Advance(1000);
  EXPECT_EQ(reads->ReadsMade(), before + 2) << "the next tick reads again";
}

}  // namespace
}  // namespace vel::test
#endif
