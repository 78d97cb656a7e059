// The promises of toolkit/backend.h, checked alike against every back end. Each back end's
// test program links backend_contract_test.cpp and defines MakeContractDriver(): the back end
// itself, a way to let its native events run, and a look at what it shows.
#pragma once

#include <memory>
#include <string>

#include "toolkit/backend.h"

namespace vel::test {

class ContractDriver {
 public:
  virtual ~ContractDriver() = default;
  virtual Backend& Native() = 0;
  // Lets native events (timers, queued clicks, activation) run for about ms milliseconds of
  // the back end's own clock.
  virtual void Wait(int ms) = 0;
  // What the screen shows.
  virtual bool Shown(int window) = 0;
  virtual int Value(int control) = 0;         // check box 0/1/2, option button 0/1
  virtual std::string Text(int control) = 0;  // label caption
  // The user clicks a check box, option button or button; the user asks a window to close.
  virtual void UserClick(int control) = 0;
  virtual void UserClose(int window) = 0;
};

std::unique_ptr<ContractDriver> MakeContractDriver();

}  // namespace vel::test
