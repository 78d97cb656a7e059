#include "platform/profile_reader.h"

namespace vel {

// No system profile reader here: our own takes its place.
std::string ReadProfileString(const std::string& section, const std::string& key,
                              const std::string& defaultValue, const std::string& filePath) {
  return ReadProfileStringPortable(section, key, defaultValue, filePath);
}

}  // namespace vel
