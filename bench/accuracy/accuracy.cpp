// Reading accuracy under controlled load: 0, 1 and 2 busy workers, one reading a second from
// the program's own sampler, against the load computed from /proc/stat over the same interval
// (busy share of the aggregate cpu line, idle = idle + iowait). Run by hand:
//   build-bench/bench/velmora_accuracy [seconds-per-level]
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sampling/counter_reads.h"
#include "sampling/cpu_usage_nt.h"

namespace {

struct Totals {
  double busy = 0, all = 0;
};

// The aggregate "cpu" line: user nice system idle iowait irq softirq steal.
Totals ReadTotals() {
  std::ifstream in("/proc/stat");
  std::string cpu;
  double v[8] = {};
  in >> cpu;
  for (double& x : v) in >> x;
  Totals t;
  for (double x : v) t.all += x;
  t.busy = t.all - v[3] - v[4];
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  const unsigned cores = std::thread::hardware_concurrency();
  std::printf(
      "| busy workers | nominal load | mean reading | mean reference | mean abs error | max abs "
      "error |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (int workers = 0; workers <= 2; ++workers) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < workers; ++i) {
      busy.emplace_back([&stop] {
        volatile unsigned long spin = 0;
        while (!stop.load(std::memory_order_relaxed)) spin = spin + 1;
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    vel::clsCPUUsageNT sampler(vel::CreatePlatformCounterReads()->NewCounters());
    sampler.Initialize();
    Totals before = ReadTotals();
    double sumReading = 0, sumReference = 0, sumError = 0, maxError = 0;
    int n = 0;
    for (int s = 0; s < seconds; ++s) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      const auto reading = sampler.Query();
      const Totals after = ReadTotals();
      if (!reading) continue;
      const double reference = 100.0 * (after.busy - before.busy) / (after.all - before.all);
      before = after;
      const double error = std::fabs(*reading - reference);
      sumReading += *reading;
      sumReference += reference;
      sumError += error;
      maxError = std::fmax(maxError, error);
      ++n;
    }
    stop = true;
    for (auto& t : busy) t.join();
    if (n == 0) {
      std::printf("| %d | no readings |\n", workers);
      continue;
    }
    std::printf("| %d | %.0f%% | %.1f%% | %.1f%% | %.2f | %.2f |\n", workers,
                100.0 * workers / cores, sumReading / n, sumReference / n, sumError / n, maxError);
  }
  return 0;
}
