// Linux: the kernel's /proc/stat stands in for the NT kernel query; there is no dynamic-data
// hive, so the build reports the NT family.
#include <memory>
#include <string>
#include <utility>

#include "sampling/counter_reads.h"
#include "sampling/dyn_data_registry.h"
#include "sampling/load_sampler.h"
#include "sampling/proc_stat_counters.h"

namespace vel {

bool IsNtPlatform() {
  return true;
}

std::shared_ptr<CounterReads> CreatePlatformCounterReads(ReadSharing::Clock clock) {
  return std::make_shared<ProcStatReads>(std::string(), std::move(clock));
}

std::unique_ptr<DynDataRegistry> CreatePlatformDynDataRegistry() {
  return std::make_unique<UnavailableDynDataRegistry>();
}

}  // namespace vel
