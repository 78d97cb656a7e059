// The about window's system services on Windows: the registry read with read access only and the
// shell. Windows only; the portable side sees SystemTools.
#pragma once

#include "platform/system_tools.h"
#include "text/wide_text_win32.h"

namespace vel {

// Text values (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) are read as UTF-16 and handed on as UTF-8
// bytes, keeping a terminating NUL when the stored data had one, because the portable decoder
// drops one trailing NUL exactly as it would from an ANSI read. Other types (REG_DWORD...) come
// unchanged. maxBytes limits the bytes handed on (for texts: the UTF-8 form, NUL included, as
// an ANSI read into a buffer of that size would); a longer value fails.
class RegistrySystemTools : public SystemTools {
 public:
  // root: HKEY_LOCAL_MACHINE in the program; tests give a key of their own.
  explicit RegistrySystemTools(HKEY root = HKEY_LOCAL_MACHINE) : root_(root) {}
  bool ReadMachineValue(const std::string& keyName, const std::string& valueName,
                        std::size_t maxBytes, std::uint32_t& type,
                        std::vector<std::uint8_t>& data) override;
  bool OrdinaryFileExists(const std::string& path) override;
  bool Launch(const std::string& path) override;
  bool OpenUrl(const std::string& url, const std::string& workingDirectory) override;

 private:
  HKEY root_;
};

// The registry's stored bytes as the portable decoder expects them (see above).
std::vector<std::uint8_t> RegistryDataToBytes(DWORD type, const BYTE* data, DWORD size);

}  // namespace vel
