// The settings window (FrmMain): its controls are the only copy of the settings, and its
// hidden menu is the tray icon's pop-up menu.
#pragma once

#include "toolkit/layout.h"

namespace vel {

// Each call builds a fresh layout; the form copies it.
FormLayout FrmMainLayout();
// mnufile ("File") with the Show submenu, Settings, About and Exit.
MenuItem FrmMainMenu();

}  // namespace vel
