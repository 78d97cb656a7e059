// The five meter windows by name, as kMeterKinds lists them.
#pragma once

#include <string>
#include <vector>

#include "meters/meter_kinds.h"

namespace vel::test {

// In the order the controller gives them their refresh interval.
inline const std::vector<std::string> kMeterNames = [] {
  std::vector<std::string> names;
  for (const MeterKind& kind : kMeterKinds) names.emplace_back(kind.form);
  return names;
}();

}  // namespace vel::test
