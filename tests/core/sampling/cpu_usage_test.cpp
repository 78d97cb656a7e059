// The dynamic-data sampler over a recording registry: the exact sequence of opens, reads and
// closes, and what a reading is when reads fail.
#include "sampling/cpu_usage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sampling/dyn_data_registry.h"

namespace vel::test {
namespace {

// The registry's own type code for a 32-bit number. It is the default for every scripted value,
// and the readings are expected not to depend on it.
constexpr std::uint32_t kRegDword = 4;

// A registry with the three statistics keys. Each key either exists or not; the value under it
// is delivered (or the read fails) as the test scripts. Every call is logged.
class RecordingRegistry final : public DynDataRegistry {
 public:
  struct Value {
    std::optional<std::uint32_t> data;  // empty: the read fails
    std::uint32_t type = kRegDword;
  };
  // Two ways to fail: a key listed here cannot be opened, while a key that is only absent from
  // values opens normally and then fails its read.
  std::set<std::string> missing_keys;
  std::map<std::string, Value> values;
  std::vector<std::string> log;
  // High-water mark of keys open at the same time. The count at the end of a test would not reveal
  // two keys that overlapped for a moment.
  std::size_t most_open = 0;

  Status OpenKey(std::string_view subkey, std::uint32_t access, Key& key) override {
    const std::string name(subkey);
    // Logged before the outcome is decided, so a failed open appears in the log too. Any access
    // other than the two known masks shows up as "?".
    log.push_back("open " + name +
                  (access == kKeyAllAccess ? " all"
                   : access == kKeyRead    ? " read"
                                           : " ?"));
    if (missing_keys.count(name)) {
      // The handle is zeroed on failure, and 2 is the Windows code for "file not found".
      key = 0;
      return 2;
    }
    // Handles count upwards and are not reused, so a call through a closed handle is logged as
    // "<no key>" instead of hitting a key opened later.
    key = next_key_++;
    open_[key] = name;
    most_open = std::max(most_open, open_.size());
    return 0;
  }

  Status QueryValue(Key key, std::string_view name, std::uint32_t& type,
                    std::array<std::uint8_t, 4>& data, std::uint32_t& size) override {
    const auto it = open_.find(key);
    const std::string subkey = it == open_.end() ? "<no key>" : it->second;
    // The size is logged as the caller passed it, before this call overwrites it. That is how the
    // expected log can show 4 on every read.
    log.push_back("read " + subkey + " " + std::string(name) + " size " + std::to_string(size));
    if (it == open_.end()) return 6;
    // The lookup inserts an empty Value for a subkey the test never scripted, so such a read fails
    // on the next line.
    const Value& value = values[subkey];
    // A failed read leaves data, type and size untouched. The tests for stale readings depend on
    // this, because the sampler's previous byte must not be overwritten here.
    if (!value.data) return 2;
    // Lowest byte first, as a DWORD lies in memory on Windows: 300 is 0x12C, so data becomes 0x2C,
    // 0x01, 0, 0 and its first byte is 44.
    for (int i = 0; i < 4; ++i) data[i] = static_cast<std::uint8_t>(*value.data >> (8 * i));
    type = value.type;
    size = 1;  // a size the sampler must not carry into its next read
    return 0;
  }

  Status CloseKey(Key key) override {
    const auto it = open_.find(key);
    log.push_back("close " + (it == open_.end() ? std::string("<no key>") : it->second));
    // 6 is the Windows code for an invalid handle. Closing the same key twice would end here and
    // leave a "<no key>" line in the log.
    if (it == open_.end()) return 6;
    open_.erase(it);
    return 0;
  }

  std::size_t open_count() const { return open_.size(); }

 private:
  Key next_key_ = 0x100;
  std::map<Key, std::string> open_;
};

const std::string kStart = "PerfStats\\StartStat";
const std::string kData = "PerfStats\\StatData";
const std::string kStop = "PerfStats\\StopStat";

TEST(ClsCpuUsageTest, StartsReadsAndStopsTheStatisticOneKeyAtATime) {
  RecordingRegistry registry;
  registry.values[kStart].data = 7;
  registry.values[kData].data = 42;
  registry.values[kStop].data = 0;
  // The sampler works on this same registry, not on a copy, so the test can read the log
  // afterwards. The registry is declared first and therefore outlives it.
  clsCPUUsage sampler(registry);
  EXPECT_TRUE(registry.log.empty()) << "creation touches the registry";

  sampler.Initialize();
  EXPECT_EQ(registry.open_count(), 1u);  // the data key stays open
  EXPECT_EQ(sampler.Query(), 42);
  EXPECT_EQ(sampler.Query(), 42);
  sampler.Terminate();

  const std::vector<std::string> expected = {
      "open " + kStart + " all",
      "read " + kStart + " KERNEL\\CPUUsage size 4",
      "close " + kStart,
      "open " + kData + " read",
      "read " + kData + " KERNEL\\CPUUsage size 4",
      "read " + kData + " KERNEL\\CPUUsage size 4",
      "close " + kData,
      "open " + kStop + " all",
      "read " + kStop + " KERNEL\\CPUUsage size 4",
      "close " + kStop,
  };
  EXPECT_EQ(registry.log, expected);
  // One key at most at any moment: the start key is closed before the data key opens, and the data
  // key before the stop key opens.
  EXPECT_EQ(registry.most_open, 1u);
  EXPECT_EQ(registry.open_count(), 0u);
}

// Only data[0] counts, so values above 255 wrap: 300 reads as 300 - 256 = 44 and 0x12345678 as
// 0x78. The odd types show that a type mismatch is not treated as an error.
TEST(ClsCpuUsageTest, ReadingIsTheFirstByteWhateverTheType) {
  const struct {
    std::uint32_t value, type;
    std::int32_t reading;
  } cases[] = {
      {0, kRegDword, 0},
      {100, kRegDword, 100},
      {255, kRegDword, 255},
      {300, kRegDword, 44},
      {0x12345678, kRegDword, 0x78},
      {55, 1 /* REG_SZ */, 55},
      {300, 3 /* REG_BINARY */, 44},
      {99, 0xDEAD, 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    RecordingRegistry registry;
    registry.values[kData] = {c.value, c.type};
    clsCPUUsage sampler(registry);
    sampler.Initialize();
    EXPECT_EQ(sampler.Query(), c.reading);
  }
}

// The data key opens although it has no value yet; only its reads depend on the script. The byte
// goes 50, then 50 again while the read fails, then 60, so a failure neither clears the reading
// nor blocks later ones.
TEST(ClsCpuUsageTest, FailedReadsKeepTheLastByte) {
  RecordingRegistry registry;
  registry.values[kStart].data = 9;
  clsCPUUsage sampler(registry);
  sampler.Initialize();
  registry.values[kData].data = 50;
  EXPECT_EQ(sampler.Query(), 50);
  registry.values[kData].data.reset();
  EXPECT_EQ(sampler.Query(), 50);
  registry.values[kData].data = 60;
  EXPECT_EQ(sampler.Query(), 60);
}

// The start read and the later queries share one byte. Without the data key a query has nothing to
// read and returns what the start read left, 9, or 0 if that failed too. Without the start key the
// data key is never opened, so its 77 is not seen.
TEST(ClsCpuUsageTest, MissingKeysGiveStaleOrZeroReadingsNeverAFailure) {
  const struct {
    const char* name;
    std::set<std::string> missing;
    std::optional<std::uint32_t> start_value;
    std::int32_t reading;
  } cases[] = {
      {"start key missing", {kStart}, 9, 0},
      {"data key missing: the start read's byte", {kData}, 9, 9},
      {"data key missing, start read failed", {kData}, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingRegistry registry;
    registry.missing_keys = c.missing;
    registry.values[kStart].data = c.start_value;
    registry.values[kData].data = 77;
    clsCPUUsage sampler(registry);
    sampler.Initialize();
    // Asked three times, because a stale reading must stay the same and not change with each
    // failed query.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sampler.Query(), c.reading);
    EXPECT_EQ(registry.open_count(), 0u);
  }
}

TEST(ClsCpuUsageTest, StartKeyMissingStopsInitializeAtTheOpen) {
  RecordingRegistry registry;
  registry.missing_keys = {kStart};
  clsCPUUsage sampler(registry);
  sampler.Initialize();
  EXPECT_EQ(registry.log, std::vector<std::string>{"open " + kStart + " all"});
}

TEST(ClsCpuUsageTest, MissingStopKeyEndsTerminateAfterClosingTheDataKey) {
  RecordingRegistry registry;
  registry.missing_keys = {kStop};
  registry.values[kData].data = 5;
  clsCPUUsage sampler(registry);
  sampler.Initialize();
  // Drops the entries of Initialize, so the comparison below covers Terminate alone.
  registry.log.clear();
  sampler.Terminate();
  // The data key is closed before the stop key is opened, so a failed open cannot leave it behind.
  EXPECT_EQ(registry.log, (std::vector<std::string>{"close " + kData, "open " + kStop + " all"}));
  EXPECT_EQ(registry.open_count(), 0u);
}

TEST(ClsCpuUsageTest, WithoutTheHiveEveryReadingIsZero) {
  clsCPUUsage sampler(std::make_unique<UnavailableDynDataRegistry>());
  sampler.Initialize();
  EXPECT_EQ(sampler.Query(), 0);
  EXPECT_EQ(sampler.Query(), 0);
  sampler.Terminate();
}

}  // namespace
}  // namespace vel::test
