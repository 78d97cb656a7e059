#include "sampling/cpu_usage_nt.h"

#include <limits>

#include "sampling/fixed_point.h"

namespace vel {

clsCPUUsageNT::clsCPUUsageNT(NtCounters& counters) : counters_(&counters) {}

clsCPUUsageNT::clsCPUUsageNT(std::unique_ptr<NtCounters> counters)
    : owned_(std::move(counters)), counters_(owned_.get()) {}

void clsCPUUsageNT::Initialize() {
  std::int64_t time = 0;
  std::int64_t idle = 0;
  if (!counters_->SystemTime(time)) return;
  if (!counters_->IdleTime(idle)) return;
  if (counters_->OutOfRange() || idle < 0 || time < 0) return;
  previousIdleTime_ = idle;
  previousSystemTime_ = time;
}

UsageReading clsCPUUsageNT::Query() {
  std::uint32_t processors = 0;
  std::int64_t time = 0;
  std::int64_t idle = 0;
  // The first failing query ends the reading; the later ones are not asked.
  if (!counters_->ProcessorCount(processors)) return std::nullopt;
  if (!counters_->SystemTime(time)) return std::nullopt;
  if (!counters_->IdleTime(idle)) return std::nullopt;

  if (processors == 0) return std::nullopt;  // no count is no answer; division by zero
  // Nothing to measure, nor to measure against later: the base stays.
  if (counters_->OutOfRange() || idle < 0 || time < 0) return lastReading_;

  const bool anomaly = idle < previousIdleTime_ || time < previousSystemTime_ ||
                       (previousProcessors_ != 0 && processors != previousProcessors_);
  const UsageReading reading =
      anomaly ? std::nullopt
              : Compute(previousIdleTime_, idle, previousSystemTime_, time, processors);
  // From here on the new sample is the base, whether it gave a reading or not.
  previousIdleTime_ = idle;
  previousSystemTime_ = time;
  previousProcessors_ = processors;
  if (!reading) return lastReading_;
  lastReading_ = *reading;
  return reading;
}

UsageReading clsCPUUsageNT::Compute(std::int64_t previousIdle, std::int64_t idle,
                                    std::int64_t previousTime, std::int64_t time,
                                    std::uint32_t processors) {
  // The 100-ns counts enter the arithmetic bit for bit, i.e. as milliseconds.
  const auto idleDiff = FixedPoint::FromRaw(idle).Minus(FixedPoint::FromRaw(previousIdle));
  const auto elapsed = FixedPoint::FromRaw(time).Minus(FixedPoint::FromRaw(previousTime));
  if (!idleDiff || !elapsed) return std::nullopt;

  // With no clock step between the samples the division is skipped and the idle difference
  // itself stands in for the ratio.
  std::optional<FixedPoint> ratio = *idleDiff;
  if (elapsed->raw() != 0)
    ratio = FixedPoint::FromDouble(idleDiff->ToDouble() / elapsed->ToDouble());
  if (!ratio) return std::nullopt;

  const auto scaled = ratio->Times(100);
  if (!scaled) return std::nullopt;

  if (processors == 0) return std::nullopt;  // division by zero
  const double n = static_cast<double>(processors);
  const double y = 100.0 - (scaled->ToDouble() / n) + 0.5;
  const auto fixedY = FixedPoint::FromDouble(y);  // also rejects a non-finite y
  if (!fixedY) return std::nullopt;

  const std::int64_t whole = fixedY->Floor();
  if (whole < std::numeric_limits<std::int32_t>::min() ||
      whole > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(whole);
}

}  // namespace vel
