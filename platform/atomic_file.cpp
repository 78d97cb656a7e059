/*
 * Tells temporary names apart by their shape alone, without touching the disk.
 */
#include "platform/atomic_file.h"

namespace vel {

bool IsTempNameFor(const std::string& name, const std::string& fileName) {
  const std::string prefix = fileName + ".tmp-";
  // One to 16 characters must follow the prefix; the Linux writer makes 6, the Windows one 8.
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 16) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

}  // namespace vel
