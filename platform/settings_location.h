// Where Settings.inf lives: the program directory when it can be written and no other user can
// write there (Linux: the folder is the user's or the system's, without group or other write
// bits), else the per-user configuration folder (%APPDATA%\Velmora, $XDG_CONFIG_HOME/velmora). One
// path for the whole run. An installed copy always uses the per-user folder: on Linux one with its
// menu entry in
// ../share/applications, on Windows one with the setup's uninstaller beside it.
#pragma once

#include <string>

#include "toolkit/app_facts.h"

namespace vel {

// The settings file's name, wherever it lives.
inline constexpr char kSettingsFileName[] = "Settings.inf";

std::string SettingsPath(const AppFacts& facts);

}  // namespace vel
