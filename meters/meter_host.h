// What a meter window needs of the controller: the settings it reads and the one interval
// shared by all timers. The controller implements it, so meters never include controller code.
#pragma once

namespace vel {

class MeterHost {
 public:
  virtual ~MeterHost() = default;
  // Option buttons 1..17 of the settings window (speed 3..5, display mode 6..10, position 11..17).
  virtual bool OptionSelected(int number) = 0;
  // Check box 1 ("on top"): 0, 1 or 2.
  virtual int Check1Value() = 0;
  // Gives the interval to the controller's timer and to every meter window's timer, in the
  // order of kMeterKinds (meters/meter_kinds.h).
  virtual void ApplyRefreshInterval(int ms) = 0;
};

}  // namespace vel
