/*
 * Finds the executable's path and leaves the splitting to FactsFromExePath.
 */
#include "platform/running_facts_linux.h"

#include <unistd.h>

#include <string>

#include "platform/running_facts.h"

namespace vel {

AppFacts RunningFacts(const char* argv0) {
  std::string path;
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) {
    // readlink writes no terminating NUL, so the length must come from n.
    path.assign(buffer, static_cast<std::size_t>(n));
  } else if (argv0) {
    path = argv0;
  }
  return FactsFromExePath(path);
}

}  // namespace vel
