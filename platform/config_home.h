// The per-user configuration folder of the XDG base directory rules.
#pragma once

#include <string>

namespace vel {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; empty when no home folder
// can be found. Linux only.
std::string XdgConfigHome();

}  // namespace vel
