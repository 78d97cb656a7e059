// Starting with the system: one entry named after the program, holding the command to run.
#pragma once

#include <memory>
#include <string>

#include "toolkit/app_facts.h"

namespace vel {

class Autostart {
 public:
  virtual ~Autostart() = default;
  virtual void AddToRun(const std::string& programName, const std::string& fileToRun) = 0;
  virtual void RemoveFromRun(const std::string& programName) = 0;
};

// The registry's Run key on Windows, an XDG autostart entry on Linux.
std::unique_ptr<Autostart> CreatePlatformAutostart();
// The full path of the running executable, as the autostart entry stores it.
std::string ExecutablePath(const AppFacts& facts);

}  // namespace vel
