#include "platform/settings_location.h"

#include "platform/settings_location_win32.h"
#include "text/wide_text_win32.h"  // first of the Windows headers: the W variants

#include <shlobj.h>

#include <cwchar>

namespace vel {
namespace {

std::string RoamingAppData() {
  wchar_t path[MAX_PATH] = {};
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) {
    return Narrow(path);
  }
  const wchar_t* env = _wgetenv(L"APPDATA");
  return env ? Narrow(env) : std::string();
}

}  // namespace

bool FolderWritable(const std::string& folder) {
  if (folder.empty()) return false;
  // A probe name of our own, so that no file of the user's is ever touched.
  const std::wstring probe =
      Widen(folder) + L"\\~velmora-write-test-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool InstalledBySetup(const std::string& programDir) {
  const DWORD attributes = GetFileAttributesW(Widen(programDir + "\\Uninstall.exe").c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ChooseSettingsPath(const std::string& programDir, const std::string& appDataDir) {
  // The setup's per-user folder can be written, but the settings must outlive an uninstall.
  if ((FolderWritable(programDir) && !InstalledBySetup(programDir)) || appDataDir.empty()) {
    return programDir + "\\" + kSettingsFileName;
  }
  const std::string own = appDataDir + "\\Velmora";
  CreateDirectoryW(Widen(own).c_str(), nullptr);  // already there is fine
  return own + "\\" + kSettingsFileName;
}

std::string SettingsPath(const AppFacts& facts) {
  return ChooseSettingsPath(facts.directory, RoamingAppData());
}

}  // namespace vel
