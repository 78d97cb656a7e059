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
  // The samplers alive together (the tray's and each meter window's) share one reader, so the
  // ones that tick together take their samples from one read of the file. The file closes with
  // the last of them.
  static std::weak_ptr<ProcStatReads> shared;
  std::shared_ptr<ProcStatReads> reads = shared.lock();
  if (!reads) {
    reads = std::make_shared<ProcStatReads>();
    shared = reads;
  }
  return std::make_unique<ProcStatCounters>(std::move(reads));
}

std::unique_ptr<DynDataRegistry> CreatePlatformDynDataRegistry() {
  return std::make_unique<UnavailableDynDataRegistry>();
}

}  // namespace vel
