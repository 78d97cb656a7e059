// Linux: the kernel's /proc/stat stands in for the NT kernel query; there is no dynamic-data
// hive, so the build reports the NT family.
#include <memory>

#include "sampling/dyn_data_registry.h"
#include "sampling/load_sampler.h"
#include "sampling/nt_counters.h"
#include "sampling/proc_stat_counters.h"

namespace vel {

bool IsNtPlatform() {
  return true;
}

std::unique_ptr<NtCounters> CreatePlatformCounters() {
  return std::make_unique<ProcStatCounters>();
}

std::unique_ptr<DynDataRegistry> CreatePlatformDynDataRegistry() {
  return std::make_unique<UnavailableDynDataRegistry>();
}

}  // namespace vel
