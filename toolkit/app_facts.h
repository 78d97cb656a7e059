// What the program knows about itself: where it runs from, what it is called and its version.
// The program fills it in at start; the runtime only hands it on.
#pragma once

#include <string>

namespace vel {

struct AppFacts {
  std::string directory;  // the executable's folder, without a trailing separator
  std::string exeName;    // the executable's file name without extension
  std::string title;      // the name captions and message boxes show
  int major = 0, minor = 0, revision = 0;
};

}  // namespace vel
