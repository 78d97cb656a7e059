// The platform test and the sampler the platform gets.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "sampling/counter_reads.h"
#include "sampling/cpu_usage_nt.h"
#include "sampling/load_sampler.h"

#if defined(__linux__)
#include <filesystem>
#include <iterator>
#endif

namespace vel::test {
namespace {

// The id must equal 2 as a whole; 0x102 has 2 in its low byte and still does not count.
TEST(PlatformTest, OnlyPlatformIdTwoIsNt) {
  const struct {
    std::uint32_t id;
    bool nt;
  } cases[] = {{2, true}, {0, false}, {1, false}, {3, false}, {0x102, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(PlatformIdIsNt(c.id), c.nt);
  }
}

#if defined(__linux__)

std::size_t OpenDescriptors() {
  // The iterator itself holds a descriptor while it counts, so the total includes it. Compare only
  // the difference between two calls.
  const std::filesystem::directory_iterator fds("/proc/self/fd");
  return static_cast<std::size_t>(std::distance(begin(fds), end(fds)));
}

TEST(PlatformTest, LinuxSamplerReadsProcStatAndHoldsNothingUntilAsked) {
  EXPECT_TRUE(IsNtPlatform());
  const std::size_t before = OpenDescriptors();
  {
    const std::unique_ptr<LoadSampler> sampler =
        CreatePlatformSampler(*CreatePlatformCounterReads());
    // Stops the test on a null sampler as well as on one of another type, since the cast gives
    // null for both and the sampler is dereferenced below.
    ASSERT_NE(dynamic_cast<clsCPUUsageNT*>(sampler.get()), nullptr);
    EXPECT_EQ(OpenDescriptors(), before) << "creating a sampler opened something";

    sampler->Initialize();
    const UsageReading reading = sampler->Query();
    ASSERT_TRUE(reading.has_value());
    // Idle never exceeds the elapsed time, so a real machine reads within the scale.
    EXPECT_GE(*reading, 0);
    EXPECT_LE(*reading, 100);
    sampler->Terminate();
  }
  // Counted after the inner scope has destroyed the sampler, so a file that outlives it would show
  // as one descriptor too many.
  EXPECT_EQ(OpenDescriptors(), before) << "a released sampler left its file open";
}

#endif

}  // namespace
}  // namespace vel::test
