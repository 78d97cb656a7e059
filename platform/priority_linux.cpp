#include <sys/resource.h>

#include <cerrno>

#include "platform/priority.h"

namespace vel {

void RaisePlatformPriority() {
  constexpr int kRaisedNice = -5;
  // Never lower a priority someone already raised further (getpriority may return -1 itself).
  errno = 0;
  const int current = ::getpriority(PRIO_PROCESS, 0);
  if (errno == 0 && current <= kRaisedNice) return;
  // A lower nice value needs CAP_SYS_NICE; without it the meter simply runs at normal priority.
  ::setpriority(PRIO_PROCESS, 0, kRaisedNice);
}

}  // namespace vel
