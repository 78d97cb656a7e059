// The user guide installed with the program: one HTML page in a folder "guide" with its
// pictures. The Windows setup and zip put the folder beside velmora.exe (a build folder holds
// it there too); a Linux install keeps it in the program's doc folder.
#pragma once

#include <string>

#include "toolkit/app_facts.h"

namespace vel {

// The guide's page as a file path, or empty when no guide came with this copy.
std::string UserGuidePath(const AppFacts& facts);

}  // namespace vel
