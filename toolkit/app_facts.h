// What the program knows about itself: where it runs from and what it is called.
#pragma once

#include <string>

namespace vel {

// The program's name as the user reads it (captions, message boxes, the Run value) and as files
// and desktop entries spell it.
inline constexpr char kProgramName[] = "Velmora";
inline constexpr char kProgramFileName[] = "velmora";

struct AppFacts {
  std::string directory;  // the executable's folder, without a trailing separator
  std::string exeName;    // the executable's file name without extension
  std::string title = kProgramName;
  int major = 1, minor = 0, revision = 0;
};

}  // namespace vel
