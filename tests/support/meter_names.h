// The five meter windows by name.
#pragma once

#include <string>
#include <vector>

namespace vel::test {

// In the order the controller gives them their refresh interval.
inline const std::vector<std::string> kMeterNames = {"FrmGraph", "FrmLittleBar",
                                                     "FrmLittleBarGraph", "FrmNumber", "FrmBigBar"};

}  // namespace vel::test
