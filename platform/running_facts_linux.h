// The running program's facts on Linux.
#pragma once

#include "toolkit/app_facts.h"

namespace vel {

// From the kernel's own link to the running executable (argv[0] may be relative or a name found
// on PATH); argv0 only when that link cannot be read.
AppFacts RunningFacts(const char* argv0);

}  // namespace vel
