// What one load reading costs on Linux: the whole sampler next to the bare read and parse of
// /proc/stat, with the file opened for every read and kept open and re-read with pread.
#include <benchmark/benchmark.h>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "sampling/cpu_usage_nt.h"
#include "sampling/proc_stat.h"
#include "sampling/proc_stat_counters.h"

namespace vel {
namespace {

constexpr const char* kPath = "/proc/stat";
const long kTicksPerSecond = sysconf(_SC_CLK_TCK);

bool ParseInto(const std::string& buffer, std::size_t length, NtSample& sample) {
  const auto times = ParseProcStat(std::string_view(buffer.data(), length));
  if (!times) return false;
  const auto converted = ToNtSample(*times, kTicksPerSecond);
  if (!converted) return false;
  sample = *converted;
  return true;
}

void BM_ProcStatOpenReadClose(benchmark::State& state) {
  std::string buffer;
  std::size_t length = 0;
  NtSample sample;
  for (auto _ : state) {
    const int fd = open(kPath, O_RDONLY | O_CLOEXEC);
    const bool ok =
        fd >= 0 && ReadProcStatFd(fd, buffer, length) && ParseInto(buffer, length, sample);
    if (fd >= 0) close(fd);
    if (!ok) state.SkipWithError("reading /proc/stat failed");
    benchmark::DoNotOptimize(sample);
  }
}
BENCHMARK(BM_ProcStatOpenReadClose);

void BM_ProcStatPreadKeptOpen(benchmark::State& state) {
  const int fd = open(kPath, O_RDONLY | O_CLOEXEC);
  std::string buffer;
  std::size_t length = 0;
  NtSample sample;
  for (auto _ : state) {
    if (!(ReadProcStatFd(fd, buffer, length) && ParseInto(buffer, length, sample)))
      state.SkipWithError("reading /proc/stat failed");
    benchmark::DoNotOptimize(sample);
  }
  close(fd);
}
BENCHMARK(BM_ProcStatPreadKeptOpen);

// The parse alone, on this machine's text, to tell it apart from the kernel's part.
void BM_ProcStatParseOnly(benchmark::State& state) {
  const int fd = open(kPath, O_RDONLY | O_CLOEXEC);
  std::string buffer;
  std::size_t length = 0;
  if (fd < 0 || !ReadProcStatFd(fd, buffer, length)) state.SkipWithError("reading failed");
  if (fd >= 0) close(fd);
  NtSample sample;
  for (auto _ : state) {
    ParseInto(buffer, length, sample);
    benchmark::DoNotOptimize(sample);
  }
}
BENCHMARK(BM_ProcStatParseOnly);

// One Query of the NT-family sampler over the Linux source: one read, the three values, the
// fixed-point arithmetic.
void BM_NtSamplerQuery(benchmark::State& state) {
  clsCPUUsageNT sampler(std::make_unique<ProcStatCounters>());
  sampler.Initialize();
  for (auto _ : state) {
    const UsageReading reading = sampler.Query();
    if (!reading) state.SkipWithError("the reading failed");
    benchmark::DoNotOptimize(reading);
  }
}
BENCHMARK(BM_NtSamplerQuery);

// The arithmetic alone, on the worked example's numbers.
void BM_NtArithmetic(benchmark::State& state) {
  std::int64_t idle = 2'013'333'333;
  for (auto _ : state) {
    benchmark::DoNotOptimize(idle);
    benchmark::DoNotOptimize(
        clsCPUUsageNT::Compute(2'000'000'000, idle, 50'000'000, 60'000'000, 2));
  }
}
BENCHMARK(BM_NtArithmetic);

}  // namespace
}  // namespace vel

#endif  // __linux__
