// Starting with the desktop session: a Desktop Entry file in the XDG autostart folder.
#pragma once

#include <optional>
#include <string>

#include "platform/autostart.h"

namespace vel {

// The Exec value for running one program path with no arguments: the path quoted as one
// argument (so blanks, quotes, "$" or "%" in it cannot change the command), then escaped as a
// desktop-entry string.
std::string DesktopExecValue(const std::string& programPath);
// The whole entry file.
std::string DesktopEntryText(const std::string& programName, const std::string& programPath);

// AddToRun writes <folder>/<program name in lower case>.desktop, replacing it atomically;
// RemoveFromRun deletes it (a missing file is fine).
class XdgAutostart : public Autostart {
 public:
  explicit XdgAutostart(std::string folder);
  void AddToRun(const std::string& programName, const std::string& fileToRun) override;
  void RemoveFromRun(const std::string& programName) override;
  std::optional<AutostartFailure> LastFailure() const override { return failure_; }
  std::string EntryPath(const std::string& programName) const;

 private:
  bool Holds(const std::string& programName) const;

  std::string folder_;
  std::optional<AutostartFailure> failure_;
};

}  // namespace vel
