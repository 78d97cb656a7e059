// The NT-family sampler over scripted counters: the arithmetic at every boundary, the order of
// the counter queries, and that failures and faults keep the previous sample.
#include "sampling/cpu_usage_nt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vel::test {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Counters that deliver whatever the test set, record what was asked, and fail on request.
class ScriptedCounters final : public NtCounters {
 public:
  std::uint32_t count = 1;
  std::int64_t time = 0;
  std::int64_t idle = 0;
  bool fail_count = false;
  bool fail_time = false;
  bool fail_idle = false;
  // Names are added before the failure flags are looked at, so a query that fails still shows up
  // here.
  std::vector<std::string> asked;

  bool ProcessorCount(std::uint32_t& value) override {
    asked.push_back("count");
    // On failure the caller's value is left untouched, as in the two queries below.
    if (fail_count) return false;
    value = count;
    return true;
  }
  bool SystemTime(std::int64_t& value) override {
    asked.push_back("time");
    if (fail_time) return false;
    value = time;
    return true;
  }
  bool IdleTime(std::int64_t& value) override {
    asked.push_back("idle");
    if (fail_idle) return false;
    value = idle;
    return true;
  }
};

// One pair of samples and the reading expected between them. The expected numbers follow 100 -
// (idle / elapsed * 100) / processors, plus 0.5 and rounded down. In the worked example 13,333,333
// idle over 10,000,000 elapsed is 1.3333, or 66.665 for each of two processors, which leaves
// 33.335 and reads 33.
struct ReadingCase {
  const char* name;
  std::uint32_t processors;
  std::int64_t time0, idle0;  // the sample Initialize takes
  std::int64_t time1, idle1;  // the sample Query takes
  UsageReading reading;       // empty: an arithmetic fault
};

// Times are 100-ns counts: 10,000,000 is one second.
const ReadingCase kReadingCases[] = {
    {"worked example, two processors", 2, 50'000'000, 2'000'000'000, 60'000'000, 2'013'333'333, 33},
    {"no time and no idle elapsed", 1, 7'000'000, 3'000'000, 7'000'000, 3'000'000, 100},
    {"no time elapsed, idle 15.625 ms stands in for the ratio", 1, 7'000'000, 0, 7'000'000, 156'250,
     -1462},
    {"whole machine idle", 2, 0, 0, 10'000'000, 20'000'000, 0},
    {"no idle at all", 4, 0, 0, 10'000'000, 0, 100},
    {"33.5 percent busy goes up to 34", 1, 0, 0, 10'000'000, 6'650'000, 34},
    {"ratio 1.0050 reads 0", 1, 0, 0, 10'000'000, 10'050'000, 0},
    {"ratio 1.0051 reads -1, an ordinary reading", 1, 0, 0, 10'000'000, 10'051'000, -1},
    {"515.625 ms idle in 500 ms", 1, 0, 0, 5'000'000, 5'156'250, -3},
    {"clock set back an hour", 1, 36'000'000'000, 0, 0, 10'000'000, 100},
    {"ratio brought to four places before scaling", 1, 0, 0, 100'000'000, 504'999, 100},
    {"ratio rounded to nearest, not cut", 1, 0, 0, 100'000'000, 506'000, 99},
    {"300 processors do not wrap", 300, 0, 0, 10'000'000, 1'500'000'000, 50},
    {"against the empty sample a failed Initialize leaves", 2, 0, 0, 134'000'000'000'000'000, 5'000,
     100},
    {"processor count 0", 0, 0, 0, 10'000'000, 5'000'000, std::nullopt},
    {"idle difference overflows", 1, 0, kMin, 10'000'000, kMax, std::nullopt},
    {"elapsed overflows", 1, kMin, 0, kMax, 10'000'000, std::nullopt},
    {"ratio outside the fixed-point range", 1, 0, 0, 1, 1'000'000'000'000'000'000, std::nullopt},
    {"scaling by 100 overflows", 1, 5, 0, 5, kMax / 50, std::nullopt},
    {"reading outside 32 bits", 1, 0, 0, 1, 10'000'000'000, std::nullopt},
};

// The ratio is rounded to four places before scaling, and two cases pin that down. 504,999 /
// 100,000,000 becomes 0.0050 and reads 100, where the unrounded ratio would give 99; 506,000 /
// 100,000,000 becomes 0.0051 and reads 99, where cutting it to 0.0050 would give 100. With no time
// elapsed, the idle time in milliseconds takes the place of the ratio: 15.625 gives 100 - 1562.5 +
// 0.5 = -1462.
TEST(ClsCpuUsageNtTest, ReadingsAtEveryBoundary) {
  for (const ReadingCase& c : kReadingCases) {
    SCOPED_TRACE(c.name);
    // Compute takes both idle values first and then both times, while the table lists each sample
    // as time, idle.
    EXPECT_EQ(clsCPUUsageNT::Compute(c.idle0, c.idle1, c.time0, c.time1, c.processors), c.reading);
    // Through Query when the second sample is an ordinary one; the anomalies have a test of
    // their own.
    const bool ordinary = c.processors != 0 && c.reading && c.idle1 >= c.idle0 &&
                          c.time1 >= c.time0 && c.idle0 >= 0 && c.time0 >= 0;
    // For the remaining rows Query need not return what Compute does: after a counter that ran
    // backwards, for instance, it repeats its last good reading.
    if (!ordinary) continue;
    ScriptedCounters counters;
    // The sampler reads through this same object later on, so the counters must be declared first
    // and outlive it.
    clsCPUUsageNT sampler(counters);
    counters.time = c.time0;
    counters.idle = c.idle0;
    sampler.Initialize();
    // Can be set after Initialize, which asks for time and idle but not for the processor count.
    counters.count = c.processors;
    counters.time = c.time1;
    counters.idle = c.idle1;

    EXPECT_EQ(sampler.Query(), c.reading);
    // A good reading makes its own sample the base for the next one.
    EXPECT_EQ(sampler.previousSystemTime(), c.time1);
    EXPECT_EQ(sampler.previousIdleTime(), c.idle1);
  }
}

// A counter anomaly between two good samples: the tick of the anomaly repeats the last good
// reading (it is no failure), and the next tick is a true reading again.
struct Sample {
  // A change of this number between two samples is an anomaly in itself, even when time and idle
  // both move forward.
  std::uint32_t count;
  std::int64_t time, idle;
};

struct AnomalyCase {
  const char* name;
  Sample anomalous;
  Sample next;
  // Normally measured from the anomalous sample, which becomes the new base. After idle goes
  // backwards, 5,000,000 idle over 10,000,000 on two processors reads 75, while the older base
  // would give 100. The sample with idle -1 is the exception: it is not kept, so the next reading
  // spans 10,000,000 idle over 20,000,000 from the last good sample, again 75.
  std::int32_t nextReading;
};

const AnomalyCase kAnomalies[] = {
    // Before: two processors, (time 10 s, idle 10 s) after a reading of 50.
    {"idle goes backwards", {2, 20'000'000, 5'000'000}, {2, 30'000'000, 10'000'000}, 75},
    {"clock goes backwards", {2, 5'000'000, 15'000'000}, {2, 15'000'000, 35'000'000}, 0},
    {"both reset near zero", {2, 1'000'000, 500'000}, {2, 11'000'000, 15'500'000}, 25},
    {"a processor goes offline", {1, 40'000'000, 20'000'000}, {1, 50'000'000, 22'500'000}, 75},
    {"a processor comes back", {3, 20'000'000, 20'000'000}, {3, 30'000'000, 44'000'000}, 20},
    {"2^64-1 delivered as a counter", {2, 20'000'000, -1}, {2, 30'000'000, 20'000'000}, 75},
    {"an idle jump the arithmetic cannot hold",
     {2, 20'000'000, kMax / 50},
     {2, 30'000'000, kMax / 50 + 20'000'000},
     0},
    {"a reading beyond 32 bits",
     {2, 10'000'001, 10'010'000'000},
     {2, 20'000'001, 10'015'000'000},
     75},
};

TEST(ClsCpuUsageNtTest, AnomalyRepeatsTheLastGoodReadingAndTheNextTickIsTrue) {
  for (const AnomalyCase& c : kAnomalies) {
    SCOPED_TRACE(c.name);
    ScriptedCounters counters;
    clsCPUUsageNT sampler(counters);
    counters.count = 2;
    sampler.Initialize();
    counters.time = 10'000'000;
    counters.idle = 10'000'000;
    // One second elapsed and one second idle, shared by two processors, is 50 percent busy. This
    // is the value the anomaly has to repeat.
    ASSERT_EQ(sampler.Query(), 50);

    counters.count = c.anomalous.count;
    counters.time = c.anomalous.time;
    counters.idle = c.anomalous.idle;
    EXPECT_EQ(sampler.Query(), 50);

    counters.count = c.next.count;
    counters.time = c.next.time;
    counters.idle = c.next.idle;
    EXPECT_EQ(sampler.Query(), c.nextReading);
  }
}

TEST(ClsCpuUsageNtTest, AnomalyBeforeAnyReadingRepeatsZero) {
  ScriptedCounters counters;
  clsCPUUsageNT sampler(counters);
  counters.time = 10'000'000;
  counters.idle = 10'000'000;
  sampler.Initialize();
  counters.time = 5'000'000;
  // No reading exists yet, so the value repeated is 0 rather than an empty result, which would
  // mean failure.
  EXPECT_EQ(sampler.Query(), 0);
  // The earlier time has still become the base, so the next tick measures forward from it.
  EXPECT_EQ(sampler.previousSystemTime(), 5'000'000);
}

// A sample that cannot be held is no base for the next one either.
TEST(ClsCpuUsageNtTest, InitializeIgnoresASampleThatCannotBeHeld) {
  ScriptedCounters counters;
  clsCPUUsageNT sampler(counters);
  counters.time = 10'000'000;
  counters.idle = -1;
  sampler.Initialize();
  // The time alone was valid, but a sample is taken as a pair or not at all, so both stay at zero.
  EXPECT_EQ(sampler.previousSystemTime(), 0);
  EXPECT_EQ(sampler.previousIdleTime(), 0);
}

TEST(ClsCpuUsageNtTest, ReadingsCoverTheTimeSinceTheLastGoodSample) {
  ScriptedCounters counters;
  clsCPUUsageNT sampler(counters);
  sampler.Initialize();
  counters.time = 10'000'000;
  counters.idle = 5'000'000;
  EXPECT_EQ(sampler.Query(), 50);
  counters.count = 0;  // a failed reading in between
  counters.time = 20'000'000;
  counters.idle = 20'000'000;
  // A processor count of zero is a failure, not an anomaly: the result is empty and the sample is
  // not stored.
  EXPECT_EQ(sampler.Query(), std::nullopt);
  counters.count = 1;
  counters.time = 30'000'000;
  counters.idle = 5'000'000;  // no idle since the last good sample
  // Covers 20,000,000 of time with no idle, counted from the sample before the failure. Had the
  // failed sample been kept, idle would seem to fall from 20,000,000 to 5,000,000 and the old 50
  // would be repeated.
  EXPECT_EQ(sampler.Query(), 100);
}

TEST(ClsCpuUsageNtTest, FirstFailingQueryEndsTheReadingAndKeepsTheSample) {
  const struct {
    const char* name;
    bool fail_count, fail_time, fail_idle;
    std::vector<std::string> asked;
  } cases[] = {
      {"processor count fails", true, false, false, {"count"}},
      {"system time fails", false, true, false, {"count", "time"}},
      {"idle time fails", false, false, true, {"count", "time", "idle"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedCounters counters;
    clsCPUUsageNT sampler(counters);
    counters.time = 111;
    counters.idle = 22;
    sampler.Initialize();
    // Drops the queries made by Initialize, so the list below holds those of Query alone.
    counters.asked.clear();
    counters.time = 10'000'111;
    counters.idle = 5'000'022;
    counters.fail_count = c.fail_count;
    counters.fail_time = c.fail_time;
    counters.fail_idle = c.fail_idle;

    EXPECT_EQ(sampler.Query(), std::nullopt);
    // The order matters as well as the names: count, time, idle, stopping at the first that fails.
    EXPECT_EQ(counters.asked, c.asked);
    EXPECT_EQ(sampler.previousSystemTime(), 111);
    EXPECT_EQ(sampler.previousIdleTime(), 22);
  }
}

// When idle fails, the time has already been read successfully, yet it must not be stored: half a
// sample would pair a new time with an old idle value.
TEST(ClsCpuUsageNtTest, InitializeAsksTimeThenIdleAndStoresNothingOnFailure) {
  const struct {
    const char* name;
    bool fail_time, fail_idle;
    std::vector<std::string> asked;
    std::int64_t stored_time, stored_idle;
  } cases[] = {
      {"both succeed", false, false, {"time", "idle"}, 70, 30},
      {"system time fails", true, false, {"time"}, 0, 0},
      {"idle time fails", false, true, {"time", "idle"}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedCounters counters;
    counters.time = 70;
    counters.idle = 30;
    counters.fail_time = c.fail_time;
    counters.fail_idle = c.fail_idle;
    clsCPUUsageNT sampler(counters);
    sampler.Initialize();
    EXPECT_EQ(counters.asked, c.asked);
    EXPECT_EQ(sampler.previousSystemTime(), c.stored_time);
    EXPECT_EQ(sampler.previousIdleTime(), c.stored_idle);
  }
}

TEST(ClsCpuUsageNtTest, CreationAndTerminateTouchNoCounter) {
  ScriptedCounters counters;
  {
    clsCPUUsageNT sampler(counters);
    counters.time = 10'000'000;
    sampler.Initialize();
    counters.asked.clear();
    sampler.Terminate();
    // Terminate keeps the stored sample, so the Query below measures from it: 10,000,000 elapsed
    // with no idle reads 100.
    EXPECT_EQ(sampler.previousSystemTime(), 10'000'000);
    // Still usable after Terminate.
    counters.time = 20'000'000;
    EXPECT_EQ(sampler.Query(), 100);
    // Cleared just before the sampler goes out of scope, so anything found in the list afterwards
    // would come from its destructor.
    counters.asked.clear();
  }
  EXPECT_TRUE(counters.asked.empty());

  ScriptedCounters untouched;
  { clsCPUUsageNT sampler(untouched); }
  // Construction and destruction with no Initialize between them must leave the counters alone
  // too.
  EXPECT_TRUE(untouched.asked.empty());
}

}  // namespace
}  // namespace vel::test
