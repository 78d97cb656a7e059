// The contract every load sampler keeps, and how owners get one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vel {

// One reading of the whole machine's load in whole percent. Empty means the reading failed;
// any value, -1 included, is an ordinary reading (displays clamp it to 0..100).
using UsageReading = std::optional<std::int32_t>;

class LoadSampler {
 public:
  virtual ~LoadSampler() = default;
  virtual void Initialize() = 0;  // takes the starting sample or starts the statistic
  virtual UsageReading Query() = 0;
  virtual void Terminate() = 0;  // ends the statistic; reports nothing
};

// True when the operating system belongs to the NT family (always on Linux).
bool IsNtPlatform();
// The platform test on a raw platform identifier: 2 is the NT family.
bool PlatformIdIsNt(std::uint32_t platformId);

// Owners create samplers through this, so tests can hand them scripted ones.
using SamplerFactory = std::function<std::unique_ptr<LoadSampler>()>;

class CounterReads;  // sampling/counter_reads.h

// Makes a new sampler of the platform's family whose counters come through `reads`: asks
// IsNtPlatform every time, runs none of the three operations.
std::unique_ptr<LoadSampler> CreatePlatformSampler(CounterReads& reads);
// The program's factory: every sampler it makes shares `reads`, which it keeps alive.
SamplerFactory PlatformSamplerFactory(std::shared_ptr<CounterReads> reads);

}  // namespace vel
