#include "platform/single_instance.h"

#include <cstdio>

namespace vel {

std::optional<int> HandOverToRunningProgram(SingleInstance& instance) {
  if (instance.Claim()) return std::nullopt;
  if (instance.HandOver()) return 0;
  // Never a second copy: two would both show an icon and both write the file at the end.
  std::fprintf(stderr, "velmora: already running, but it does not answer\n");
  return 1;
}

}  // namespace vel
