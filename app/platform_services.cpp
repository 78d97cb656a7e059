// The services of the platform this was built for: each factory has one file per platform,
// picked by CMake, so this list is the same on both.
#include "app/program.h"
#include "build_info.h"
#include "platform/autostart.h"
#include "platform/priority.h"
#include "platform/settings_location.h"
#include "platform/system_tools.h"
#include "sampling/load_sampler.h"

namespace vel {

ProgramServices PlatformServices(const AppFacts& facts) {
  ProgramServices services;
  services.controller.samplers =
      CreatePlatformSampler;  // /proc/stat, the kernel query or HKEY_DYN_DATA
  services.controller.autostart =
      CreatePlatformAutostart();  // an XDG autostart entry or the Run keys
  services.tools = CreatePlatformSystemTools();
  services.controller.raisePriority = RaisePlatformPriority;
  services.controller.settingsPath = SettingsPath(facts);  // program folder or the per-user folder
  services.webPage = kHomePage;
  return services;
}

}  // namespace vel
