// Where Settings.inf lives: the program directory when it can be written, else the per-user
// configuration folder (%APPDATA%\Velmora, $XDG_CONFIG_HOME/velmora). One path for the whole run.
#pragma once

#include <string>

#include "toolkit/app_facts.h"

namespace vel {

std::string SettingsPath(const AppFacts& facts);

}  // namespace vel
