#include "sampling/cpu_usage.h"

namespace vel {

clsCPUUsage::clsCPUUsage(DynDataRegistry& registry) : registry_(&registry) {}

clsCPUUsage::clsCPUUsage(std::unique_ptr<DynDataRegistry> registry)
    : owned_(std::move(registry)), registry_(owned_.get()) {}

void clsCPUUsage::ReadValue() {
  // The size goes back to 4 before every read, whatever the last read wrote into it.
  valueSize_ = 4;
  registry_->QueryValue(key_, kValueName, valueType_, valueData_, valueSize_);
}

void clsCPUUsage::Initialize() {
  if (registry_->OpenKey(kStartKey, DynDataRegistry::kKeyAllAccess, key_) != 0) return;
  ReadValue();  // starts the statistic
  registry_->CloseKey(key_);
  registry_->OpenKey(kDataKey, DynDataRegistry::kKeyRead, key_);  // stays open until Terminate
}

UsageReading clsCPUUsage::Query() {
  ReadValue();
  return static_cast<std::int32_t>(valueData_[0]);
}

void clsCPUUsage::Terminate() {
  registry_->CloseKey(key_);
  if (registry_->OpenKey(kStopKey, DynDataRegistry::kKeyAllAccess, key_) != 0) return;
  ReadValue();  // stops the statistic
  registry_->CloseKey(key_);
}

}  // namespace vel
