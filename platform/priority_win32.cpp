#include "platform/priority.h"

#include "text/wide_text_win32.h"

namespace vel {

void RaisePlatformPriority() {
  // Results ignored: without the right to raise them the meter simply runs at normal priority.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
}

}  // namespace vel
