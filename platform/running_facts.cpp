/*
 * Fills in the build's facts first, then adds folder and file name by cutting the path's text; the
 * disk is not consulted.
 */
#include "platform/running_facts.h"

#include "build_info.h"

namespace vel {

AppFacts BuildFacts() {
  AppFacts facts;
  facts.title = kProgramName;
  facts.major = kVersionMajor;
  facts.minor = kVersionMinor;
  facts.revision = kVersionPatch;
  return facts;
}

AppFacts FactsFromExePath(const std::string& path) {
  AppFacts facts = BuildFacts();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    facts.directory = ".";
    facts.exeName = path.empty() ? kProgramFileName : path;
  } else {
    // "/opt/x/app" gives "/opt/x" and "app"; for "/app" the cut would be empty, hence "/".
    facts.directory = slash == 0 ? "/" : path.substr(0, slash);
    facts.exeName = path.substr(slash + 1);
  }
  return facts;
}

}  // namespace vel
