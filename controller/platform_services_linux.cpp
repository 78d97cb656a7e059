/*
 * Gathers what the program needs of this platform into one ProgramServices: the sampler factory
 * and priority function are stored uncalled, while autostart, system tools and settings path are
 * made at once.
 */
#include "about/system_tools.h"
#include "controller/autostart.h"
#include "controller/priority.h"
#include "controller/program.h"
#include "controller/settings_location.h"
#include "sampling/load_sampler.h"

namespace vel {

ProgramServices PlatformServices(const AppFacts& facts) {
  ProgramServices services;
  services.samplers = CreatePlatformSampler;
  services.autostart = CreatePlatformAutostart();
  services.tools = CreatePlatformSystemTools();
  services.raisePriority = RaisePlatformPriority;
  services.settingsPath = SettingsPath(facts);
  return services;
}

}  // namespace vel
