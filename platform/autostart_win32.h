// Autostart through the registry's Run keys. Windows only; the portable side sees Autostart.
#pragma once

#include <string>

#include "platform/autostart.h"
#include "text/wide_text_win32.h"

namespace vel {

constexpr wchar_t kRunKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Where a Run value lives: an open key or hive, and the key path below it.
struct RegistryPlace {
  HKEY root = nullptr;
  std::wstring path;
};
// "HKEY_LOCAL_MACHINE\Software\...": how the user is told which key refused.
std::string PlaceName(const RegistryPlace& place);

// Opens strPath under hKey (creating it when missing) and stores strData under the name strValue
// as REG_SZ, the length counting the terminating NUL. The key is closed again. True when stored.
bool SaveString(HKEY hKey, const std::wstring& strPath, const std::wstring& strValue,
                const std::wstring& strData);
// Opens strPath under hKey and deletes the value strValue, leaving the key and its other values.
// True when a value was deleted; a missing key or value is false and harmless.
bool DeleteValue(HKEY hKey, const std::wstring& strPath, const std::wstring& strValue);

// The Run value's data: the path in quotes, so that a path with a blank is one program and
// never a shorter path followed by arguments.
std::wstring RunCommand(const std::wstring& programPath);
// True when a Run value's data starts exactly programPath, quoted or bare (file names compare
// regardless of case, as the file system does).
bool NamesProgram(const std::wstring& runData, const std::wstring& programPath);

// Registers in the machine-wide key; when that cannot be written (no administrator rights), in
// the user's own key, so that ticking the box never silently does nothing. A copy the setup
// installed for one user (its uninstaller beside it) registers in that user's key only. A value
// that names another copy is never taken away on registering. Clearing removes the value from
// both. A value that could not be written, or is still there after a removal, is a
// failure naming its key. The places are injectable so that tests never touch the real Run
// keys.
class RegistryAutostart : public Autostart {
 public:
  RegistryAutostart(RegistryPlace machine, RegistryPlace user);
  void AddToRun(const std::string& programName, const std::string& fileToRun) override;
  void RemoveFromRun(const std::string& programName) override;
  std::optional<AutostartFailure> LastFailure() const override { return failure_; }

 private:
  bool Holds(const RegistryPlace& place, const std::wstring& name) const;
  // Deletes the value when it names programPath: a value of another copy stays.
  void DeleteOwn(const RegistryPlace& place, const std::wstring& name,
                 const std::wstring& programPath) const;
  bool HoldsAny(const std::wstring& name) const;

  RegistryPlace machine_;
  RegistryPlace user_;
  std::optional<AutostartFailure> failure_;
};

}  // namespace vel
