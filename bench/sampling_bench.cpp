// What one load reading costs on Linux: the whole sampler next to the bare read and parse of
// /proc/stat, with the file opened for every read and kept open and re-read with pread.
#include <benchmark/benchmark.h>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sampling/counter_reads.h"
#include "sampling/cpu_usage_nt.h"
#include "sampling/load_sampler.h"
#include "sampling/proc_stat.h"
#include "sampling/proc_stat_counters.h"
#include "sampling/read_sharing.h"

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

// One tick of the six samplers a running program holds (the tray's and the five meter
// windows'), each with a reader of its own (0) or all made by the program's factory over its
// one shared read (1): every sampler queries once, as their timers fire in the same moment.
void BM_SixSamplersOneTick(benchmark::State& state) {
  const bool shared = state.range(0) != 0;
  const SamplerFactory program = PlatformSamplerFactory(CreatePlatformCounterReads());
  std::vector<std::unique_ptr<LoadSampler>> samplers;
  for (int i = 0; i < 6; ++i) {
    samplers.push_back(
        shared ? program() : std::make_unique<clsCPUUsageNT>(std::make_unique<ProcStatCounters>()));
    samplers.back()->Initialize();
  }
  for (auto _ : state) {
    for (auto& sampler : samplers) {
      const UsageReading reading = sampler->Query();
      if (!reading) state.SkipWithError("the reading failed");
      benchmark::DoNotOptimize(reading);
    }
    // The next tick comes a refresh interval later: past the sharing window. (Paused time
    // is not counted.)
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::nanoseconds(ReadSharing::kWindowNs));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SixSamplersOneTick)->Arg(0)->Arg(1)->Iterations(200);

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
