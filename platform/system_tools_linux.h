// The Linux system tools, open to tests: which system-information tool is used, and how
// programs are started.
#pragma once

#include <string>
#include <vector>

#include "platform/system_tools.h"

namespace vel {

// The system-information tools tried, in this order: the first one found on PATH is offered as
// the value that the about window's first look-up reads.
inline const std::vector<std::string> kSystemInfoTools = {
    "hardinfo2", "hardinfo", "kinfocenter", "gnome-system-monitor", "xfce4-taskmanager", "lxtask"};

// The full path of the first tool found in the directories of pathVariable (":"-separated),
// empty when none is. Only absolute directories are searched, and only executable regular files
// count.
std::string FindSystemInfoTool(const std::string& pathVariable,
                               const std::vector<std::string>& tools = kSystemInfoTools);

// Starts argv[0] with argv as its arguments, detached from this process: no shell, no zombie
// left behind. searchPath looks argv[0] up on PATH. False when it could not be started.
bool StartDetached(const std::vector<std::string>& argv, bool searchPath,
                   const std::string& workingDirectory = "");

class LinuxSystemTools : public SystemTools {
 public:
  // pathVariable: the PATH to search, read when a look-up runs.
  explicit LinuxSystemTools(std::string pathVariable);
  bool ReadMachineValue(const std::string& keyName, const std::string& valueName,
                        std::size_t maxBytes, std::uint32_t& type,
                        std::vector<std::uint8_t>& data) override;
  bool OrdinaryFileExists(const std::string& path) override;
  bool Launch(const std::string& path) override;
  bool OpenUrl(const std::string& url, const std::string& workingDirectory) override;

 private:
  std::string path_;
};

}  // namespace vel
