/*
 * Picks the XDG entry as the autostart mechanism and composes the paths it works with.
 */
#include <memory>
#include <string>

#include "platform/autostart.h"
#include "platform/config_home.h"
#include "platform/xdg_autostart.h"

namespace vel {

std::unique_ptr<Autostart> CreatePlatformAutostart() {
  const std::string config = XdgConfigHome();
  // Without a configuration folder the path stays empty; appending would give "/autostart".
  return std::make_unique<XdgAutostart>(config.empty() ? std::string() : config + "/autostart");
}

std::string ExecutablePath(const AppFacts& facts) {
  return facts.directory + "/" + facts.exeName;
}

}  // namespace vel
