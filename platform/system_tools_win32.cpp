#include "platform/system_tools_win32.h"

#include <shellapi.h>

#include <memory>

namespace vel {
namespace {

bool IsText(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

}  // namespace

std::vector<std::uint8_t> RegistryDataToBytes(DWORD type, const BYTE* data, DWORD size) {
  if (!IsText(type)) return std::vector<std::uint8_t>(data, data + size);
  // Text: whole UTF-16 units only; a stray odd byte cannot be part of any character.
  std::wstring wide(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
  const bool endsWithNul = !wide.empty() && wide.back() == L'\0';
  if (endsWithNul) wide.pop_back();
  std::string utf8 = Narrow(wide);
  std::vector<std::uint8_t> bytes(utf8.begin(), utf8.end());
  if (endsWithNul) bytes.push_back(0);
  return bytes;
}

bool RegistrySystemTools::ReadMachineValue(const std::string& keyName, const std::string& valueName,
                                           std::size_t maxBytes, std::uint32_t& type,
                                           std::vector<std::uint8_t>& data) {
  HKEY key = nullptr;
  // Read access only: the look-up must work for users who may not write these keys.
  if (RegOpenKeyExW(root_, Widen(keyName).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  // Room for maxBytes characters of UTF-16 text; the limit itself applies to what we hand on.
  std::vector<BYTE> buffer(maxBytes * sizeof(wchar_t), 0);
  DWORD size = static_cast<DWORD>(buffer.size());
  DWORD valueType = REG_NONE;
  const LONG read =
      RegQueryValueExW(key, Widen(valueName).c_str(), nullptr, &valueType, buffer.data(), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS) return false;  // ERROR_MORE_DATA included: too long is missing
  std::vector<std::uint8_t> bytes = RegistryDataToBytes(valueType, buffer.data(), size);
  if (bytes.size() > maxBytes) return false;
  type = valueType;
  data = std::move(bytes);
  return true;
}

bool RegistrySystemTools::OrdinaryFileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return (attributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

bool RegistrySystemTools::Launch(const std::string& path) {
  if (path.empty()) return false;
  // ShellExecute takes the path as one file name, so spaces in it need no quoting.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", Widen(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

bool RegistrySystemTools::OpenUrl(const std::string& url, const std::string& workingDirectory) {
  const std::wstring dir = Widen(workingDirectory);
  const auto result =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", Widen(url).c_str(), L"",
                                              dir.empty() ? nullptr : dir.c_str(), SW_SHOWNORMAL));
  return result > 32;
}

std::unique_ptr<SystemTools> CreatePlatformSystemTools() {
  return std::make_unique<RegistrySystemTools>(HKEY_LOCAL_MACHINE);
}

}  // namespace vel
