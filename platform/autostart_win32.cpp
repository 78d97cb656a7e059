/*
 * Keeps one named value in two registry places, the machine's and the user's. AddToRun picks the
 * place, saves the quoted command and, where it got its first choice, clears this copy's value
 * from the other place. RemoveFromRun deletes from both and then looks again to see what stayed.
 * Both reset the shared failure_ first, so LastFailure speaks only of the latest call. The helpers
 * open the key anew for each step, asking for read or write access alone.
 */
#include "platform/autostart_win32.h"

#include "platform/settings_location_win32.h"

#include <memory>
#include <utility>

namespace vel {

bool SaveString(HKEY hKey, const std::wstring& strPath, const std::wstring& strValue,
                const std::wstring& strData) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(hKey, strPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The size is in bytes, not characters: "abc" gives (3 + 1) * 2 = 8.
  const auto bytes = static_cast<DWORD>((strData.size() + 1) * sizeof(wchar_t));
  const LONG set = RegSetValueExW(key, strValue.c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(strData.c_str()), bytes);
  RegCloseKey(key);
  return set == ERROR_SUCCESS;
}

bool DeleteValue(HKEY hKey, const std::wstring& strPath, const std::wstring& strValue) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(hKey, strPath.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
  const LONG deleted = RegDeleteValueW(key, strValue.c_str());
  RegCloseKey(key);
  return deleted == ERROR_SUCCESS;
}

std::wstring RunCommand(const std::wstring& programPath) {
  return L"\"" + programPath + L"\"";
}

bool NamesProgram(const std::wstring& runData, const std::wstring& programPath) {
  std::wstring path = runData;
  // The size check comes first because a lone quote is both front and back, and size() - 2 would
  // then wrap around.
  if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') {
    path = path.substr(1, path.size() - 2);
  }
  // The whole text must match: in "C:\a.exe" /x the last character is no quote, so nothing is
  // stripped and the comparison fails.
  return !path.empty() &&
         CompareStringOrdinal(path.c_str(), static_cast<int>(path.size()), programPath.c_str(),
                              static_cast<int>(programPath.size()), TRUE) == CSTR_EQUAL;
}

std::string PlaceName(const RegistryPlace& place) {
  std::string root;
  if (place.root == HKEY_LOCAL_MACHINE) {
    root = "HKEY_LOCAL_MACHINE";
  } else if (place.root == HKEY_CURRENT_USER) {
    root = "HKEY_CURRENT_USER";
  } else {
    root = "(key)";
  }
  return root + "\\" + Narrow(place.path);
}

RegistryAutostart::RegistryAutostart(RegistryPlace machine, RegistryPlace user)
    : machine_(std::move(machine)), user_(std::move(user)) {}

bool RegistryAutostart::Holds(const RegistryPlace& place, const std::wstring& name) const {
  HKEY key = nullptr;
  if (RegOpenKeyExW(place.root, place.path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  // With no buffers given, the query only asks whether the value exists; its type and the program
  // it names play no part.
  const bool found =
      RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

void RegistryAutostart::DeleteOwn(const RegistryPlace& place, const std::wstring& name,
                                  const std::wstring& programPath) const {
  HKEY key = nullptr;
  if (RegOpenKeyExW(place.root, place.path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return;
  }
  wchar_t data[1024] = {};
  DWORD type = 0;
  // Leaves 2046 of the 2048 bytes to the value, and the zeroed array ends the text. A longer value
  // makes the query fail, so it stays in the registry.
  DWORD bytes = sizeof data - sizeof(wchar_t);  // room for a NUL the value may lack
  const bool read = RegQueryValueExW(key, name.c_str(), nullptr, &type,
                                     reinterpret_cast<BYTE*>(data), &bytes) == ERROR_SUCCESS;
  RegCloseKey(key);
  // A REG_EXPAND_SZ value is compared as stored, so one with a variable such as %ProgramFiles%
  // does not match a full path and stays.
  if (!read || (type != REG_SZ && type != REG_EXPAND_SZ)) return;
  if (NamesProgram(data, programPath)) DeleteValue(place.root, place.path, name);
}

// Goes by the name alone, so a value that names another copy also counts as registered.
bool RegistryAutostart::HoldsAny(const std::wstring& name) const {
  return Holds(machine_, name) || Holds(user_, name);
}

void RegistryAutostart::AddToRun(const std::string& programName, const std::string& fileToRun) {
  failure_.reset();
  const std::wstring name = Widen(programName);
  // Rewritten on every call, so a bare path left by an earlier version becomes quoted too.
  const std::wstring program = Widen(fileToRun);
  const std::wstring data = RunCommand(program);
  const std::string::size_type slash = fileToRun.find_last_of("\\/");
  // The folder is passed without its trailing separator. A bare file name has no folder to look in
  // and takes the machine-wide way below.
  if (slash != std::string::npos && InstalledBySetup(fileToRun.substr(0, slash))) {
    // Installed for this user: in the machine's key it would send every user's logon into
    // this user's folder.
    if (SaveString(user_.root, user_.path, name, data)) {
      DeleteOwn(machine_, name, program);  // left by an earlier version of this copy
      return;
    }
    // Looks after the failed write: an entry from an earlier call may still be there, and the
    // check box must then stay ticked.
    failure_ = AutostartFailure{PlaceName(user_), HoldsAny(name)};
    return;
  }
  if (SaveString(machine_.root, machine_.path, name, data)) {
    // One registration only: a copy left in the user's key by an earlier run without
    // administrator rights would start the program twice at logon.
    DeleteOwn(user_, name, program);
    return;
  }
  // Landing in the user's key counts as success, so failure_ stays empty.
  if (SaveString(user_.root, user_.path, name, data)) return;
  failure_ = AutostartFailure{PlaceName(machine_) + ", " + PlaceName(user_), HoldsAny(name)};
}

void RegistryAutostart::RemoveFromRun(const std::string& programName) {
  failure_.reset();
  const std::wstring name = Widen(programName);
  // Both results are dropped because false can mean a missing value or a refusal; the loop below
  // tells the two apart.
  DeleteValue(machine_.root, machine_.path, name);
  DeleteValue(user_.root, user_.path, name);
  // A missing value is what was asked; a value still there is the refusal.
  std::string refused;
  for (const RegistryPlace* place : {&machine_, &user_}) {
    // Asks for read access only, which a user without the right to change the machine's key
    // normally still has.
    if (!Holds(*place, name)) continue;
    if (!refused.empty()) refused += ", ";
    refused += PlaceName(*place);
  }
  // True without another look, since a place is listed only when it still holds the value.
  if (!refused.empty()) failure_ = AutostartFailure{refused, true};
}

std::unique_ptr<Autostart> CreatePlatformAutostart() {
  return std::make_unique<RegistryAutostart>(RegistryPlace{HKEY_LOCAL_MACHINE, kRunKeyPath},
                                             RegistryPlace{HKEY_CURRENT_USER, kRunKeyPath});
}

std::string ExecutablePath(const AppFacts& facts) {
  return facts.directory + "\\" + facts.exeName + ".exe";
}

}  // namespace vel
