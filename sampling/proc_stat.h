// The Linux kernel's processor times (/proc/stat) turned into the three NT-family counters: the
// idle time of all processors, a clock and the processor count.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vel {

// What one read of /proc/stat tells, in the kernel's clock ticks (USER_HZ).
struct ProcStatTimes {
  // user + nice + system + idle + iowait + irq + softirq + steal of the "cpu" line. The guest
  // columns are left out: the kernel already counts them in user and nice.
  std::uint64_t totalTicks = 0;
  std::uint64_t idleTicks = 0;       // idle + iowait: time nothing ran
  std::uint32_t processorCount = 0;  // the "cpuN" lines
  // The columns add up beyond 64 bits (a counter near 2^64, as broken hypervisors report): the
  // text is sound, but this sample measures nothing.
  bool outOfRange = false;
  friend bool operator==(const ProcStatTimes&, const ProcStatTimes&) = default;
};

// Parses the text of /proc/stat up to the end of its cpu lines. Empty when the text does not
// start with a complete "cpu" line of at least four numbers followed by at least one complete
// "cpuN" line, or when a number is not a plain unsigned decimal that fits 64 bits. Columns
// whose sum does not fit give a sample marked outOfRange.
std::optional<ProcStatTimes> ParseProcStat(std::string_view text);

// One sample as the NT arithmetic wants it, in 100-ns counts.
struct NtSample {
  std::uint32_t processorCount = 0;
  std::int64_t systemTime = 0;  // total time of the machine divided by the processor count
  std::int64_t idleTime = 0;    // idle time of all processors together
  bool outOfRange = false;      // the ticks do not fit signed 64-bit 100-ns counts; times are 0
  friend bool operator==(const NtSample&, const NtSample&) = default;
};

// Converts ticks to 100-ns counts. The clock is the total divided by the processor count, so
// the idle time of the whole machine never exceeds the processor count times the elapsed time.
// Empty when ticksPerSecond is not positive or the count is 0; a value that leaves the
// 64-bit range gives a sample marked outOfRange.
std::optional<NtSample> ToNtSample(const ProcStatTimes& times, long ticksPerSecond);

// True once text holds the whole cpu block: a line start that is not "cpu" follows it. A reader
// can stop there instead of reading the long interrupt lines that come after.
bool ProcStatCpuBlockComplete(std::string_view text);

}  // namespace vel
