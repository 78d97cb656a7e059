// The older-family sampler: the kernel publishes a ready-made load percentage as a dynamic
// statistic under HKEY_DYN_DATA; reading it under the start key starts the statistic, under the
// data key gives the current value, under the stop key stops it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "sampling/dyn_data_registry.h"
#include "sampling/load_sampler.h"

namespace vel {

class clsCPUUsage final : public LoadSampler {
 public:
  static constexpr const char* kStartKey = "PerfStats\\StartStat";
  static constexpr const char* kDataKey = "PerfStats\\StatData";
  static constexpr const char* kStopKey = "PerfStats\\StopStat";
  static constexpr const char* kValueName = "KERNEL\\CPUUsage";

  // Borrows the registry; the caller keeps it alive for the sampler's lifetime.
  explicit clsCPUUsage(DynDataRegistry& registry);
  explicit clsCPUUsage(std::unique_ptr<DynDataRegistry> registry);

  // Starts the statistic and leaves the data key open.
  void Initialize() override;
  // The first byte of the value, 0..255. Never empty: a failed read is not noticed and the
  // byte of the last successful read stays.
  UsageReading Query() override;
  // Closes the data key and stops the statistic.
  void Terminate() override;

 private:
  void ReadValue();

  std::unique_ptr<DynDataRegistry> owned_;
  DynDataRegistry* registry_;
  DynDataRegistry::Key key_ = 0;
  std::uint32_t valueSize_ = 0;
  std::array<std::uint8_t, 4> valueData_{};
  std::uint32_t valueType_ = 0;  // filled by every read, never examined
};

}  // namespace vel
