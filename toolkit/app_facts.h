// What the program knows about itself: where it runs from and what it is called.
#pragma once

#include <string>

namespace vel {

struct AppFacts {
  std::string directory;  // the executable's folder, without a trailing separator
  std::string exeName;    // the executable's file name without extension
  std::string title = "Velmora";
  int major = 1, minor = 0, revision = 0;
};

}  // namespace vel
