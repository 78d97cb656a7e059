/*
 * Keeps the logon entry as a string value in one of two registry places given to the constructor.
 * Adding tries the machine's place first and falls back to the user's when that write fails;
 * removing clears both, since an earlier add may have landed in either. The two helpers each open
 * the key, make one change and close it again.
 */
#include "controller/autostart_win32.h"

#include <memory>
#include <utility>

namespace vel {

bool SaveString(HKEY hKey, const std::wstring& strPath, const std::wstring& strValue,
                const std::wstring& strData) {
  HKEY key = nullptr;
  // Creates the key when it is missing and opens it otherwise. Without the right to set values
  // this fails, which is what sends AddToRun to the user's key.
  if (RegCreateKeyExW(hKey, strPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The registry wants bytes, terminating null included: three characters give (3 + 1) * 2 = 8.
  const auto bytes = static_cast<DWORD>((strData.size() + 1) * sizeof(wchar_t));
  const LONG set = RegSetValueExW(key, strValue.c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(strData.c_str()), bytes);
  RegCloseKey(key);
  return set == ERROR_SUCCESS;
}

// Also false when the key or the value does not exist, so false need not mean that an entry
// remains.
bool DeleteValue(HKEY hKey, const std::wstring& strPath, const std::wstring& strValue) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(hKey, strPath.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
  const LONG deleted = RegDeleteValueW(key, strValue.c_str());
  RegCloseKey(key);
  return deleted == ERROR_SUCCESS;
}

RegistryAutostart::RegistryAutostart(RegistryPlace machine, RegistryPlace user)
    : machine_(std::move(machine)), user_(std::move(user)) {}

void RegistryAutostart::AddToRun(const std::string& programName, const std::string& fileToRun) {
  const std::wstring name = Widen(programName);
  const std::wstring data = Widen(fileToRun);
  if (SaveString(machine_.root, machine_.path, name, data)) {
    // One registration only: a copy left in the user's key by an earlier run without
    // administrator rights would start the program twice at logon.
    DeleteValue(user_.root, user_.path, name);
    return;
  }
  SaveString(user_.root, user_.path, name, data);
}

void RegistryAutostart::RemoveFromRun(const std::string& programName) {
  const std::wstring name = Widen(programName);
  DeleteValue(machine_.root, machine_.path, name);
  DeleteValue(user_.root, user_.path, name);
}

std::unique_ptr<Autostart> CreatePlatformAutostart() {
  return std::make_unique<RegistryAutostart>(RegistryPlace{HKEY_LOCAL_MACHINE, kRunKeyPath},
                                             RegistryPlace{HKEY_CURRENT_USER, kRunKeyPath});
}

std::string ExecutablePath(const AppFacts& facts) {
  // exeName comes without its extension: C:\Apps and velmora give C:\Apps\velmora.exe.
  return facts.directory + "\\" + facts.exeName + ".exe";
}

}  // namespace vel
