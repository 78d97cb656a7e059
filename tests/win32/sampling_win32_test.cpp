// The kernel's counters and the platform test on the real system (Windows or Wine).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "sampling/cpu_usage_nt.h"
#include "sampling/load_sampler.h"
#include "sampling/nt_counters.h"

namespace vel {
namespace {

TEST(SamplingWin32Test, TheSystemIsNtFamily) {
  EXPECT_TRUE(IsNtPlatform());
}

TEST(SamplingWin32Test, KernelCountersAnswerAndMoveForward) {
  const std::unique_ptr<NtCounters> counters = CreatePlatformCounters();
  std::uint32_t count = 0;
  std::int64_t time1 = 0;
  std::int64_t idle1 = 0;
  ASSERT_TRUE(counters->ProcessorCount(count));
  ASSERT_TRUE(counters->SystemTime(time1));
  ASSERT_TRUE(counters->IdleTime(idle1));
  EXPECT_GE(count, 1u);
  EXPECT_GT(time1, 0);
  EXPECT_GE(idle1, 0);

  // Wait for the clock to move on (its step is coarse); no duration is asserted.
  std::int64_t time2 = time1;
  for (int i = 0; i < 200 && time2 == time1; ++i) {
    Sleep(10);
    ASSERT_TRUE(counters->SystemTime(time2));
  }
  std::int64_t idle2 = 0;
  ASSERT_TRUE(counters->IdleTime(idle2));
  EXPECT_GT(time2, time1);
  EXPECT_GE(idle2, idle1);
}

TEST(SamplingWin32Test, PlatformSamplerIsTheNtOneAndReads) {
  const std::unique_ptr<LoadSampler> sampler = CreatePlatformSampler();
  ASSERT_NE(dynamic_cast<clsCPUUsageNT*>(sampler.get()), nullptr);
  sampler->Initialize();
  EXPECT_TRUE(sampler->Query().has_value());
  sampler->Terminate();
}

}  // namespace
}  // namespace vel
