// The services of the platform this was built for: each factory has one file per platform,
// picked by CMake, so this list is the same on both.
#include "about/system_tools.h"
#include "app/program.h"
#include "build_info.h"
#include "controller/autostart.h"
#include "controller/priority.h"
#include "controller/settings_location.h"
#include "sampling/load_sampler.h"

namespace vel {

ProgramServices PlatformServices(const AppFacts& facts) {
  ProgramServices services;
  services.samplers = CreatePlatformSampler;       // /proc/stat, the kernel query or HKEY_DYN_DATA
  services.autostart = CreatePlatformAutostart();  // an XDG autostart entry or the Run keys
  services.tools = CreatePlatformSystemTools();
  services.raisePriority = RaisePlatformPriority;
  services.settingsPath = SettingsPath(facts);  // program folder or the per-user folder
  services.webPage = VELMORA_HOMEPAGE;
  return services;
}

}  // namespace vel
