// The choice of sampler by platform family.
#include <memory>
#include <utility>

#include "sampling/counter_reads.h"
#include "sampling/cpu_usage.h"
#include "sampling/cpu_usage_nt.h"
#include "sampling/dyn_data_registry.h"
#include "sampling/load_sampler.h"

namespace vel {

bool PlatformIdIsNt(std::uint32_t platformId) {
  constexpr std::uint32_t kPlatformWin32Nt = 2;  // VER_PLATFORM_WIN32_NT
  return platformId == kPlatformWin32Nt;
}

std::unique_ptr<LoadSampler> CreatePlatformSampler(CounterReads& reads) {
  // Asked anew for every sampler; the sources touch the platform only when first queried.
  if (IsNtPlatform()) return std::make_unique<clsCPUUsageNT>(reads.NewCounters());
  return std::make_unique<clsCPUUsage>(CreatePlatformDynDataRegistry());
}

SamplerFactory PlatformSamplerFactory(std::shared_ptr<CounterReads> reads) {
  return [reads = std::move(reads)] { return CreatePlatformSampler(*reads); };
}

}  // namespace vel
