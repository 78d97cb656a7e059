#include "sampling/proc_stat.h"

#include <array>
#include <cstddef>
#include <limits>

namespace vel {

namespace {

constexpr std::string_view kCpu = "cpu";
// The columns that make up a processor's time; guest and guest_nice (9 and 10) are inside
// user and nice already.
constexpr std::size_t kTimeColumns = 8;
constexpr std::size_t kMinColumns = 4;  // user nice system idle: the oldest kernels stop here
constexpr std::uint64_t kHundredNsPerSecond = 10'000'000;

bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the space-separated unsigned numbers of one line's remainder; keeps the first
// kTimeColumns. False on anything that is not a number that fits 64 bits.
bool ParseNumbers(std::string_view rest, std::array<std::uint64_t, kTimeColumns>& columns,
                  std::size_t& count) {
  count = 0;
  std::size_t i = 0;
  while (true) {
    while (i < rest.size() && IsSpace(rest[i])) ++i;
    if (i == rest.size()) return true;
    if (!IsDigit(rest[i])) return false;
    std::uint64_t value = 0;
    for (; i < rest.size() && IsDigit(rest[i]); ++i) {
      const std::uint64_t digit = static_cast<std::uint64_t>(rest[i] - '0');
      if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
      value = value * 10 + digit;
    }
    if (i < rest.size() && !IsSpace(rest[i])) return false;
    if (count < kTimeColumns) columns[count] = value;
    ++count;
  }
}

// a * 10^7 / divisor without leaving 64 bits on the way; empty when the result does not fit
// a signed 64-bit count.
std::optional<std::int64_t> ScaleToHundredNs(std::uint64_t a, std::uint64_t divisor) {
  constexpr auto kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  const std::uint64_t quotient = a / divisor;
  const std::uint64_t remainder = a % divisor;
  if (quotient > kLimit / kHundredNsPerSecond) return std::nullopt;
  if (remainder > std::numeric_limits<std::uint64_t>::max() / kHundredNsPerSecond)
    return std::nullopt;
  const std::uint64_t whole = quotient * kHundredNsPerSecond;
  const std::uint64_t part = remainder * kHundredNsPerSecond / divisor;
  if (whole > kLimit - part) return std::nullopt;
  return static_cast<std::int64_t>(whole + part);
}

}  // namespace

std::optional<ProcStatTimes> ParseProcStat(std::string_view text) {
  ProcStatTimes times;
  std::array<std::uint64_t, kTimeColumns> columns{};
  bool first = true;
  while (text.substr(0, kCpu.size()) == kCpu) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut off inside the cpu block
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);

    std::size_t nameEnd = kCpu.size();
    while (nameEnd < line.size() && IsDigit(line[nameEnd])) ++nameEnd;
    const bool numbered = nameEnd > kCpu.size();
    if (nameEnd < line.size() && !IsSpace(line[nameEnd])) return std::nullopt;  // "cpufoo"
    // The aggregate line comes first and only once; every later line is a numbered one.
    if (numbered == first) return std::nullopt;

    std::size_t count = 0;
    if (!ParseNumbers(line.substr(nameEnd), columns, count) || count < kMinColumns)
      return std::nullopt;
    if (first) {
      std::uint64_t total = 0;
      for (std::size_t i = 0; i < count && i < kTimeColumns; ++i) {
        if (total > std::numeric_limits<std::uint64_t>::max() - columns[i]) {
          times.outOfRange = true;
          break;
        }
        total += columns[i];
      }
      if (!times.outOfRange) {
        times.totalTicks = total;
        // idle + iowait; the sum cannot overflow as both are inside the total already
        times.idleTicks = columns[3] + (count > 4 ? columns[4] : 0);
      }
      first = false;
    } else {
      if (times.processorCount == std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
      ++times.processorCount;
    }
  }
  if (times.processorCount == 0) return std::nullopt;
  return times;
}

std::optional<NtSample> ToNtSample(const ProcStatTimes& times, long ticksPerSecond) {
  if (ticksPerSecond <= 0 || times.processorCount == 0) return std::nullopt;
  const auto hz = static_cast<std::uint64_t>(ticksPerSecond);
  if (hz > std::numeric_limits<std::uint64_t>::max() / times.processorCount) return std::nullopt;
  const auto clock = ScaleToHundredNs(times.totalTicks, hz * times.processorCount);
  const auto idle = ScaleToHundredNs(times.idleTicks, hz);
  if (times.outOfRange || !clock || !idle) return NtSample{times.processorCount, 0, 0, true};
  return NtSample{times.processorCount, *clock, *idle};
}

bool ProcStatCpuBlockComplete(std::string_view text) {
  std::size_t start = 0;
  while (true) {
    const std::string_view rest = text.substr(start);
    const std::size_t known = rest.size() < kCpu.size() ? rest.size() : kCpu.size();
    if (rest.substr(0, known) != kCpu.substr(0, known)) return true;  // a line that is not "cpu"
    if (known < kCpu.size()) return false;                            // too early to tell
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return false;
    start += end + 1;
  }
}

}  // namespace vel
