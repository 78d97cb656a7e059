// The services of the platform this was built for: each factory has one file per platform,
// picked by CMake, so this list is the same on both.
#include "app/program.h"
#include "build_info.h"
#include "platform/autostart.h"
#include "platform/priority.h"
#include "platform/settings_location.h"
#include "platform/system_tools.h"
#include "platform/user_guide.h"
#include "sampling/counter_reads.h"
#include "sampling/load_sampler.h"

namespace vel {

ProgramServices PlatformServices(const AppFacts& facts) {
  ProgramServices services;
  // One read of the counters for the whole program: the tray's sampler and every meter
  // window's take their samples through it, so those that tick together cost one read.
  services.controller.samplers =
      PlatformSamplerFactory(CreatePlatformCounterReads());  // /proc/stat, the kernel query
  services.controller.autostart =
      CreatePlatformAutostart();  // an XDG autostart entry or the Run keys
  services.tools = CreatePlatformSystemTools();
  services.controller.raisePriority = RaisePlatformPriority;
  services.controller.settingsPath = SettingsPath(facts);  // program folder or the per-user folder
  services.webPage = kHomePage;
  services.guide = UserGuidePath(facts);
  return services;
}

}  // namespace vel
