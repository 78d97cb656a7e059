// The about window: the program icon, the developer's site, and a launcher for the system's
// own information tool. Always above other windows.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/system_tools.h"
#include "toolkit/form.h"

namespace vel {

constexpr std::uint32_t kHkeyLocalMachine = 0x80000002;

// A value that exists but holds no data at all: the look-up cannot go on.
class KeyValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns the data of a registry value into its text, as GetKeyValue does: the text comes in
// through KeyVal and leaves through it. Throws KeyValueError on empty data.
void DecodeKeyValue(std::uint32_t type, const std::vector<std::uint8_t>& data, std::string& KeyVal);

class frmAbout : public Form {
 public:
  // guide: the user guide installed with the program (a file path), empty when there is none.
  // While there is no web page, Label1 names the guide and opens it.
  frmAbout(Application& app, SystemTools& tools, std::string webPage, std::string guide = {});

  // Starts the system-information tool, or says that it is unavailable.
  void StartSysInfo();
  // Reads one value under KeyRoot (only HKEY_LOCAL_MACHINE is reachable) into KeyVal. False,
  // with KeyVal emptied, when the key or value is missing or longer than 1024 bytes; throws
  // KeyValueError when the value has no data.
  bool GetKeyValue(std::uint32_t KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                   std::string& KeyVal);

 protected:
  void Form_Load() override;

 private:
  SystemTools& tools_;
  std::string webPage_;
  std::string guide_;
};

// The address as the about window shows it: without the scheme and the trailing slash; for no
// page at all, "пока нет" (not yet).
std::string SiteAddress(const std::string& webPage);

}  // namespace vel
