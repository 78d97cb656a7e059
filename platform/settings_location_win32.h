// The Windows choice of the settings folder, apart from the real folders so tests can feed it.
#pragma once

#include <string>

namespace vel {

// True when a new file can be created in the folder (tried with a temporary file that is
// deleted again). A folder that does not exist is not writable.
bool FolderWritable(const std::string& folder);
// True when the setup program installed this copy: its uninstaller sits beside the program.
bool InstalledBySetup(const std::string& programDir);
// "<programDir>\Settings.inf" when programDir can be written and the copy is not installed
// by the setup (the portable zip, a build folder), else
// "<appDataDir>\Velmora\Settings.inf", creating that folder. UTF-8 paths.
std::string ChooseSettingsPath(const std::string& programDir, const std::string& appDataDir);

}  // namespace vel
