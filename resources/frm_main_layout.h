// The settings window (FrmMain): its controls are the only copy of the settings, and its
// hidden menu is the tray icon's pop-up menu.
#pragma once

#include <vector>

#include "toolkit/layout.h"

namespace vel {

// At the start of a session the panels come up after the programs started with it (GNOME's
// status-notifier watcher has come 3.8 s after us, and a shell's first start takes 8.5 s): the
// settings window is shown for a missing notification area only when none has come by then.
constexpr int kTrayLoginWaitMs = 15000;

// Each call builds a fresh layout; the form copies it.
FormLayout FrmMainLayout();
// mnufile ("File") with the Show submenu (its items given: one per meter window), Settings,
// About and Exit.
MenuItem FrmMainMenu(std::vector<MenuItem> showItems);

}  // namespace vel
