// Starting with the system: one entry named after the program, holding the command to run.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "toolkit/app_facts.h"

namespace vel {

// What the last AddToRun or RemoveFromRun could not do: the place (registry key or file) that
// refused, and whether the system now holds an entry (what the check box must show).
struct AutostartFailure {
  std::string place;
  bool registered = false;
};

class Autostart {
 public:
  virtual ~Autostart() = default;
  virtual void AddToRun(const std::string& programName, const std::string& fileToRun) = 0;
  virtual void RemoveFromRun(const std::string& programName) = 0;
  // Nothing when the last call left the system as asked.
  virtual std::optional<AutostartFailure> LastFailure() const { return std::nullopt; }
};

// The registry's Run key on Windows, an XDG autostart entry on Linux.
std::unique_ptr<Autostart> CreatePlatformAutostart();
// The full path of the running executable, as the autostart entry stores it.
std::string ExecutablePath(const AppFacts& facts);

}  // namespace vel
