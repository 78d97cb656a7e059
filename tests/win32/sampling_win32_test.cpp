// The kernel's counters and the platform test on the real system (Windows or Wine).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "sampling/counter_reads.h"
#include "sampling/cpu_usage_nt.h"
#include "sampling/load_sampler.h"
#include "sampling/nt_counters.h"
#include "sampling/nt_counters_win32.h"

namespace vel::test {
namespace {

TEST(SamplingWin32Test, TheSystemIsNtFamily) {
  EXPECT_TRUE(IsNtPlatform());
}

TEST(SamplingWin32Test, KernelCountersAnswerAndMoveForward) {
  const std::unique_ptr<NtCounters> counters = CreatePlatformCounterReads()->NewCounters();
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
  const std::unique_ptr<LoadSampler> sampler = CreatePlatformSampler(*CreatePlatformCounterReads());
  ASSERT_NE(dynamic_cast<clsCPUUsageNT*>(sampler.get()), nullptr);
  sampler->Initialize();
  EXPECT_TRUE(sampler->Query().has_value());
  sampler->Terminate();
}

// A machine of 96 processors in two groups of 48, as the kernel describes it: the basic record
// counts the caller's group only, the idle time sums all 96. Time moves one second per sample.
class TwoGroupMachine {
 public:
  std::int64_t now = 100'000'000;
  std::int64_t idle = 0;

  void Advance(double idleShare) {
    now += 10'000'000;
    idle += static_cast<std::int64_t>(96 * 10'000'000 * idleShare);
  }

  KernelQueries Queries() {
    KernelQueries q;
    q.system = [this](SYSTEM_INFORMATION_CLASS c, void* buffer, ULONG size) -> NTSTATUS {
      std::memset(buffer, 0, size);
      if (c == SystemBasicInformation) {
        static_cast<SYSTEM_BASIC_INFORMATION*>(buffer)->NumberOfProcessors = 48;
      } else if (c == SystemTimeOfDayInformation) {
        std::memcpy(static_cast<char*>(buffer) + 8, &now, 8);
      } else if (c == SystemPerformanceInformation) {
        std::memcpy(buffer, &idle, 8);
      }
      return 0;
    };
    q.groups = [](PSYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX out, PDWORD size) -> BOOL {
      // One group record listing two groups (the record's own array holds one; it grows).
      const DWORD needed = offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Group) +
                           offsetof(GROUP_RELATIONSHIP, GroupInfo) +
                           2 * sizeof(PROCESSOR_GROUP_INFO);
      if (!out || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
      }
      std::memset(out, 0, needed);
      out->Relationship = RelationGroup;
      out->Size = needed;
      out->Group.MaximumGroupCount = 2;
      out->Group.ActiveGroupCount = 2;
      for (int g = 0; g < 2; ++g) {
        out->Group.GroupInfo[g].MaximumProcessorCount = 64;
        out->Group.GroupInfo[g].ActiveProcessorCount = 48;
        out->Group.GroupInfo[g].ActiveProcessorMask = (KAFFINITY{1} << 48) - 1;
      }
      *size = needed;
      return TRUE;
    };
    return q;
  }
};

TEST(SamplingWin32Test, ProcessorsOfAllGroupsAreCounted) {
  TwoGroupMachine machine;
  std::unique_ptr<NtCounters> counters = CreateKernelCounters(machine.Queries());
  std::uint32_t count = 0;
  ASSERT_TRUE(counters->ProcessorCount(count));
  EXPECT_EQ(count, 96u);

  // A quarter of the whole machine idle reads 75; with one group's 48 it would read 50.
  clsCPUUsageNT sampler(*counters);
  sampler.Initialize();
  machine.Advance(0.25);
  EXPECT_EQ(sampler.Query(), UsageReading(75));
  machine.Advance(1.0);
  EXPECT_EQ(sampler.Query(), UsageReading(0));
}

TEST(SamplingWin32Test, WithoutTheGroupsTheBasicCountStands) {
  TwoGroupMachine machine;
  KernelQueries queries = machine.Queries();
  queries.groups = [](PSYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, PDWORD) -> BOOL { return FALSE; };
  std::uint32_t count = 0;
  ASSERT_TRUE(CreateKernelCounters(queries)->ProcessorCount(count));
  EXPECT_EQ(count, 48u);
}

TEST(SamplingWin32Test, TheSystemsGroupsAgreeWithItsProcessorCount) {
  // A machine of one group: every active processor, as the system counts them all.
  std::uint32_t count = 0;
  ASSERT_TRUE(CreatePlatformCounterReads()->NewCounters()->ProcessorCount(count));
  EXPECT_EQ(count, GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
}

}  // namespace
}  // namespace vel::test
