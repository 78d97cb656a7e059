// The choice of sampler by platform family.
#include <memory>

#include "sampling/cpu_usage.h"
#include "sampling/cpu_usage_nt.h"
#include "sampling/dyn_data_registry.h"
#include "sampling/load_sampler.h"
#include "sampling/nt_counters.h"

namespace vel {

bool PlatformIdIsNt(std::uint32_t platformId) {
  constexpr std::uint32_t kPlatformWin32Nt = 2;  // VER_PLATFORM_WIN32_NT
  return platformId == kPlatformWin32Nt;
}

std::unique_ptr<LoadSampler> CreatePlatformSampler() {
  // Asked anew for every sampler; the sources touch the platform only when first queried.
  if (IsNtPlatform()) return std::make_unique<clsCPUUsageNT>(CreatePlatformCounters());
  return std::make_unique<clsCPUUsage>(CreatePlatformDynDataRegistry());
}

}  // namespace vel
