// The NT-family sampler: the machine's load from the idle time of all processors against the
// system clock, in the decimal fixed-point arithmetic whose rounding decides every boundary.
#pragma once

#include <cstdint>
#include <memory>

#include "sampling/load_sampler.h"
#include "sampling/nt_counters.h"

namespace vel {

class clsCPUUsageNT final : public LoadSampler {
 public:
  // Borrows the counters; the caller keeps them alive for the sampler's lifetime.
  explicit clsCPUUsageNT(NtCounters& counters);
  explicit clsCPUUsageNT(std::unique_ptr<NtCounters> counters);

  void Initialize() override;
  // Empty when a counter query failed or the processor count is 0; both leave the previous
  // sample in place, so the next reading covers the time since the last good one. A counter
  // anomaly (a counter below the previous sample, a processor count that changed, a delta the
  // arithmetic cannot hold) makes the new sample the base and repeats the last good reading; a
  // sample the counts cannot hold at all (negative, or beyond 64 bits at the source) is
  // dropped and repeats it too.
  UsageReading Query() override;
  void Terminate() override {}

  // The previous sample, in 100-ns counts (0 until the first successful sample).
  std::int64_t previousIdleTime() const { return previousIdleTime_; }
  std::int64_t previousSystemTime() const { return previousSystemTime_; }

  // The arithmetic of one reading on its own: from the two samples and the processor count
  // to the whole percentage, or empty on an arithmetic fault.
  static UsageReading Compute(std::int64_t previousIdle, std::int64_t idle,
                              std::int64_t previousTime, std::int64_t time,
                              std::uint32_t processors);

 private:
  std::unique_ptr<NtCounters> owned_;
  NtCounters* counters_;
  std::int64_t previousIdleTime_ = 0;
  std::int64_t previousSystemTime_ = 0;
  std::uint32_t previousProcessors_ = 0;  // 0 until the first reading: Initialize does not ask
  std::int32_t lastReading_ = 0;          // the last good reading, shown again on an anomaly
};

}  // namespace vel
