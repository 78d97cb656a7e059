#include "about/system_tools.h"
#include "controller/autostart.h"
#include "controller/priority.h"
#include "controller/program.h"
#include "controller/settings_location.h"
#include "sampling/load_sampler.h"

namespace vel {

ProgramServices PlatformServices(const AppFacts& facts) {
  ProgramServices services;
  services.samplers = CreatePlatformSampler;       // the kernel query, or HKEY_DYN_DATA
  services.autostart = CreatePlatformAutostart();  // the Run keys
  services.tools = CreatePlatformSystemTools();    // registry and shell
  services.raisePriority = RaisePlatformPriority;
  services.settingsPath = SettingsPath(facts);  // program folder or %APPDATA%\Velmora
  return services;
}

}  // namespace vel
