// The Linux source: parsing /proc/stat, turning ticks into 100-ns counts, and reading the file
// so that the values of one sample belong together.
#include "sampling/proc_stat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>

#include "sampling/cpu_usage_nt.h"
#include "sampling/proc_stat_counters.h"
#endif

namespace vel::test {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(VELMORA_FIXTURES) / "sampling";

struct FixtureCase {
  const char* folder;
  std::optional<ProcStatTimes> times;  // empty: the file is not understood
  NtSample sample;                     // at 100 ticks a second
};

const FixtureCase kFixtureCases[] = {
    {"normal", ProcStatTimes{69016, 57565, 2}, {2, 3'450'800'000, 5'756'500'000}},
    {"iowait", ProcStatTimes{69386, 57935, 2}, {2, 3'469'300'000, 5'793'500'000}},
    {"steal", ProcStatTimes{7000, 5100, 2}, {2, 350'000'000, 510'000'000}},
    {"guest", ProcStatTimes{7000, 5100, 2}, {2, 350'000'000, 510'000'000}},
    {"old_kernel", ProcStatTimes{6320, 5000, 1}, {1, 632'000'000, 500'000'000}},
    {"many_cpus", ProcStatTimes{289500, 243000, 300}, {300, 96'500'000, 24'300'000'000}},
    {"malformed", std::nullopt, {}},
    {"truncated", std::nullopt, {}},
    {"empty", std::nullopt, {}},
};

TEST(ProcStatTest, ParsesFixtures) {
  for (const FixtureCase& c : kFixtureCases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(ParseProcStat(ReadBytes(kFixtures / c.folder / "proc/stat")), c.times);
  }
}

#if !defined(_WIN32)  // the file reader is the Linux build's source

TEST(ProcStatTest, CountersReadFixtureRoots) {
  for (const FixtureCase& c : kFixtureCases) {
    SCOPED_TRACE(c.folder);
    ProcStatCounters counters((kFixtures / c.folder).string(), 100);
    std::uint32_t count = 0;
    std::int64_t time = 0;
    std::int64_t idle = 0;
    const bool ok = counters.ProcessorCount(count);
    ASSERT_EQ(ok, c.times.has_value());
    if (!ok) continue;
    ASSERT_TRUE(counters.SystemTime(time));
    ASSERT_TRUE(counters.IdleTime(idle));
    EXPECT_EQ((NtSample{count, time, idle}), c.sample);
  }
}

#endif

TEST(ProcStatTest, RejectsMalformedText) {
  const char* const cases[] = {
      "cpu0 1 2 3 4\n",                                   // no aggregate line
      "cpu  1 2 3 4\n",                                   // no processor line
      "cpu  1 2 3\ncpu0 1 2 3\n",                         // too few columns
      "cpu  1 2 -3 4\ncpu0 1 2 3 4\n",                    // a sign
      "cpu  1 2 3 4x\ncpu0 1 2 3 4\n",                    // a suffix
      "cpu  18446744073709551616 0 0 0\ncpu0 1 2 3 4\n",  // 2^64
      "cpu  1 2 3 4\ncpu0 1 2 3 4\ncpu  1 2 3 4\n",       // a second aggregate
      "cpu  1 2 3 4\ncpufreq 1 2 3 4\n",                  // not a processor line
      "cpu  1 2 3 4\ncpu0 1 2 3 4",                       // cut off in the cpu block
      "intr 1 2 3\ncpu  1 2 3 4\ncpu0 1 2 3 4\n",         // cpu lines not first
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseProcStat(text), std::nullopt);
  }
}

TEST(ProcStatTest, ColumnsBeyond64BitsInAllAreASampleOutOfRange) {
  const auto times = ParseProcStat("cpu  1 0 0 4 0 0 0 18446744073709551615\ncpu0 1 2 3 4\n");
  ASSERT_TRUE(times.has_value());
  EXPECT_TRUE(times->outOfRange);
  EXPECT_EQ(times->processorCount, 1u);
}

TEST(ProcStatTest, ConvertsTicksToHundredNanoseconds) {
  constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
  const struct {
    const char* name;
    ProcStatTimes times;
    long hz;
    std::optional<NtSample> sample;
  } cases[] = {
      {"100 Hz", {300, 100, 1}, 100, NtSample{1, 30'000'000, 10'000'000}},
      {"1000 Hz", {300, 100, 1}, 1000, NtSample{1, 3'000'000, 1'000'000}},
      {"clock split over three processors", {100, 50, 3}, 100, NtSample{3, 3'333'333, 5'000'000}},
      {"a year of 256 processors",
       {256ull * 100 * 31'536'000, 0, 256},
       100,
       NtSample{256, 315'360'000'000'000, 0}},
      {"beyond 64-bit counts", {kU64Max, kU64Max, 1}, 100, NtSample{1, 0, 0, true}},
      {"marked by the parser", {300, 100, 2, true}, 100, NtSample{2, 0, 0, true}},
      {"no tick rate", {300, 100, 1}, 0, std::nullopt},
      {"no processors", {300, 100, 0}, 100, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToNtSample(c.times, c.hz), c.sample);
  }
}

TEST(ProcStatTest, FindsTheEndOfTheCpuBlock) {
  const struct {
    const char* text;
    bool complete;
  } cases[] = {
      {"", false},
      {"cp", false},
      {"cpu  1 2 3 4", false},
      {"cpu  1 2 3 4\ncpu0 1 2 3 4\n", false},
      {"cpu  1 2 3 4\ncpu0 1 2 3 4\nc", false},
      {"cpu  1 2 3 4\ncpu0 1 2 3 4\ni", true},
      {"cpu  1 2 3 4\ncpu0 1 2 3 4\nctxt 5\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ProcStatCpuBlockComplete(c.text), c.complete);
  }
}

#if !defined(_WIN32)

// A private root with a proc/stat the test rewrites in place (the counters keep it open).
class ProcStatFileTest : public ::testing::Test {
 protected:
  void WriteStat(std::uint64_t total_per_cpu, std::uint64_t idle_per_cpu, int cpus) {
    fs::create_directories(root_ / "proc");
    std::ofstream out(root_ / "proc/stat", std::ios::binary | std::ios::trunc);
    out << "cpu  " << (total_per_cpu - idle_per_cpu) * cpus << " 0 0 " << idle_per_cpu * cpus
        << "\n";
    for (int i = 0; i < cpus; ++i)
      out << "cpu" << i << " " << total_per_cpu - idle_per_cpu << " 0 0 " << idle_per_cpu << "\n";
    out << "intr 0\n";
  }

  struct Values {
    bool ok;
    std::uint32_t count;
    std::int64_t time, idle;
  };
  static Values Query(NtCounters& counters) {
    Values v{};
    v.ok = counters.ProcessorCount(v.count) && counters.SystemTime(v.time) &&
           counters.IdleTime(v.idle);
    return v;
  }

  TempDir tmp_;
  const fs::path root_ = tmp_.Path();
};

TEST_F(ProcStatFileTest, OneSampleComesFromOneRead) {
  WriteStat(100, 40, 2);
  ProcStatCounters counters(root_.string(), 100);
  std::uint32_t count = 0;
  std::int64_t time = 0;
  std::int64_t idle = 0;
  ASSERT_TRUE(counters.ProcessorCount(count));
  WriteStat(500, 300, 4);  // the file moves on between the sampler's questions
  ASSERT_TRUE(counters.SystemTime(time));
  ASSERT_TRUE(counters.IdleTime(idle));
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(time, 100 * 100'000);
  EXPECT_EQ(idle, 80 * 100'000);

  // The next sample, asked as Initialize asks (time, idle) and as Query asks, reads afresh.
  ASSERT_TRUE(counters.SystemTime(time));
  WriteStat(900, 700, 8);
  ASSERT_TRUE(counters.IdleTime(idle));
  EXPECT_EQ(time, 500 * 100'000);
  EXPECT_EQ(idle, 1200 * 100'000);
  const Values next = Query(counters);
  ASSERT_TRUE(next.ok);
  EXPECT_EQ(next.count, 8u);
  EXPECT_EQ(next.time, 900 * 100'000);
  EXPECT_EQ(next.idle, 5600 * 100'000);
}

TEST_F(ProcStatFileTest, AValueAskedTwiceStartsANewRead) {
  WriteStat(100, 40, 2);
  ProcStatCounters counters(root_.string(), 100);
  std::int64_t time = 0;
  ASSERT_TRUE(counters.SystemTime(time));
  WriteStat(300, 40, 2);
  ASSERT_TRUE(counters.SystemTime(time));
  EXPECT_EQ(time, 300 * 100'000);
}

// The same anomalies as the kernel writes them, through the real source and the sampler: the
// tick of the anomaly repeats the last good reading, the next one is true.
TEST_F(ProcStatFileTest, AnomaliesRepeatTheLastGoodReadingThenReadTrue) {
  auto text = [](const std::string& aggregate, int cpus) {
    std::string t = "cpu  " + aggregate + "\n";
    for (int i = 0; i < cpus; ++i) t += "cpu" + std::to_string(i) + " 1 2 3 4\n";
    return t + "intr 0\n";
  };
  const struct {
    const char* name;
    std::string anomalous, next;
    std::int32_t nextReading;
  } cases[] = {
      {"idle backwards", text("250 0 0 150", 2), text("400 0 0 200", 2), 75},
      {"steal at 2^64-1", text("300 0 0 300 0 0 0 18446744073709551615", 2), text("500 0 0 300", 2),
       75},
      {"a processor comes online", text("300 0 0 300", 3), text("540 0 0 360", 3), 80},
      {"a processor goes offline", text("300 0 0 300", 1), text("375 0 0 325", 1), 75},
      {"counters reset", text("10 0 0 10", 2), text("160 0 0 60", 2), 75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto write = [&](const std::string& t) {
      fs::create_directories(root_ / "proc");
      std::ofstream(root_ / "proc/stat", std::ios::binary | std::ios::trunc) << t;
    };
    clsCPUUsageNT sampler(std::make_unique<ProcStatCounters>(root_.string(), 100));
    write(text("100 0 0 100", 2));
    sampler.Initialize();
    write(text("200 0 0 200", 2));
    ASSERT_EQ(sampler.Query(), 50);
    write(c.anomalous);
    EXPECT_EQ(sampler.Query(), 50);
    write(c.next);
    EXPECT_EQ(sampler.Query(), c.nextReading);
  }
}

// Samplers on one set of reads (the meters that tick together): a read is handed to the
// others while it is recent, never twice to the same sampler, and a failed read is never shared.
TEST_F(ProcStatFileTest, SamplersTickingTogetherShareOneRead) {
  std::int64_t now = 1'000'000'000;
  auto reads = std::make_shared<ProcStatReads>(root_.string(), [&now] { return now; });
  ProcStatCounters tray(reads, 100), graph(reads, 100), number(reads, 100);

  WriteStat(100, 40, 2);
  ASSERT_EQ(Query(tray).time, 100 * 100'000);
  WriteStat(200, 80, 2);  // the file moves on within the same moment
  now += ReadSharing::kWindowNs - 1;
  EXPECT_EQ(Query(graph).time, 100 * 100'000) << "the moment's read is shared";
  EXPECT_EQ(Query(tray).time, 200 * 100'000) << "a sampler's next sample is a new read";
  EXPECT_EQ(Query(graph).time, 200 * 100'000) << "and so is the other one's";

  WriteStat(300, 120, 2);
  now += ReadSharing::kWindowNs;
  EXPECT_EQ(Query(number).time, 300 * 100'000) << "an old read is not handed out";

  {
    std::ofstream out(root_ / "proc/stat", std::ios::trunc);
    out << "garbage\n";
  }
  now += ReadSharing::kWindowNs;
  EXPECT_FALSE(Query(tray).ok);
  WriteStat(400, 160, 2);
  const Values after = Query(graph);
  ASSERT_TRUE(after.ok) << "a failed read is not shared";
  EXPECT_EQ(after.time, 400 * 100'000);
}

TEST_F(ProcStatFileTest, UnreadableFileFailsUntilItIsBack) {
  ProcStatCounters counters(root_.string(), 100);
  EXPECT_FALSE(Query(counters).ok);  // no proc/stat at all

  WriteStat(100, 40, 2);
  EXPECT_TRUE(Query(counters).ok);

  {
    std::ofstream out(root_ / "proc/stat", std::ios::trunc);
    out << "garbage\n";
  }
  std::uint32_t count = 0;
  std::int64_t time = 0;
  std::int64_t idle = 0;
  EXPECT_FALSE(counters.ProcessorCount(count));
  EXPECT_FALSE(counters.SystemTime(time));
  EXPECT_FALSE(counters.IdleTime(idle));

  WriteStat(200, 50, 2);
  const Values back = Query(counters);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.time, 200 * 100'000);
}

// Only a regular file is a counter source: a pipe put in its place (a bind mount over
// /proc/stat) must neither block the start nor read as counters, nor a device or a folder.
TEST_F(ProcStatFileTest, AnythingButARegularFileIsAFailedReadingAtOnce) {
  const struct {
    const char* what;
    void (*make)(const fs::path& stat);
  } cases[] = {
      {"a pipe with no writer",
       [](const fs::path& stat) { ASSERT_EQ(::mkfifo(stat.c_str(), 0600), 0); }},
      {"a link to a device",
       [](const fs::path& stat) { ASSERT_EQ(::symlink("/dev/zero", stat.c_str()), 0); }},
      {"a folder", [](const fs::path& stat) { fs::create_directory(stat); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "proc");
    fs::create_directories(root_ / "proc");
    c.make(root_ / "proc/stat");
    ProcStatCounters counters(root_.string(), 100);
    EXPECT_FALSE(Query(counters).ok);
    EXPECT_FALSE(Query(counters).ok);
    // The real file back in its place reads again.
    fs::remove_all(root_ / "proc/stat");
    WriteStat(100, 40, 2);
    EXPECT_TRUE(Query(counters).ok);
  }
}

#endif  // !_WIN32

}  // namespace
}  // namespace vel::test
