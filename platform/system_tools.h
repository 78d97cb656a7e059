// What the about window needs of the system: registry look-ups (read access only), file tests,
// starting the system-information tool and opening the web page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vel {

constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegDword = 4;

class SystemTools {
 public:
  virtual ~SystemTools() = default;
  // Reads a value under HKEY_LOCAL_MACHINE with read access only. At most maxBytes of data;
  // a longer value, a missing key or value is a failure (false).
  virtual bool ReadMachineValue(const std::string& keyName, const std::string& valueName,
                                std::size_t maxBytes, std::uint32_t& type,
                                std::vector<std::uint8_t>& data) = 0;
  // An existing ordinary file (hidden and system files do not count).
  virtual bool OrdinaryFileExists(const std::string& path) = 0;
  // Starts a program with a normal window that takes the focus.
  virtual bool Launch(const std::string& path) = 0;
  // Opens a web page with the desktop's own opener.
  virtual bool OpenUrl(const std::string& url, const std::string& workingDirectory) = 0;
};

// Windows: the registry and the shell. Linux: the system-information tool found on PATH is
// presented as the value the first look-up reads, and xdg-open opens pages.
std::unique_ptr<SystemTools> CreatePlatformSystemTools();

}  // namespace vel
