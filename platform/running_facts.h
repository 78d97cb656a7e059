// What the program knows about itself: from the build (title, version) and from the path of its
// own executable.
#pragma once

#include <string>

#include "toolkit/app_facts.h"

namespace vel {

// The title and version of this build; no folder or file name yet.
AppFacts BuildFacts();

// Splits a Linux executable path at its last '/': the folder ("/" for a file at the root, "."
// for a bare name) and the whole file name ("velmora" for an empty path).
AppFacts FactsFromExePath(const std::string& path);

}  // namespace vel
