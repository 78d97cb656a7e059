// The registry, file tests and starting programs, through the Unicode APIs. Texts cross the
// boundary as UTF-8.
#include <windows.h>

#include <shellapi.h>

#include "about/system_tools.h"

namespace vel {

namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Utf8(const wchar_t* text, int length) {
  if (length <= 0) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
  return out;
}

bool IsText(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

class Win32SystemTools : public SystemTools {
 public:
  bool ReadMachineValue(const std::string& keyName, const std::string& valueName,
                        std::size_t maxBytes, std::uint32_t& type,
                        std::vector<std::uint8_t>& data) override {
    HKEY key;
    // Read access only: a user who may only read the key still finds the tool.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(keyName).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
      return false;
    }
    // Room for maxBytes characters of text (two bytes each here) or maxBytes of other data.
    std::vector<BYTE> buffer(maxBytes * sizeof(wchar_t), 0);
    DWORD length = static_cast<DWORD>(buffer.size());
    DWORD valueType = 0;
    LONG rc =
        RegQueryValueExW(key, Wide(valueName).c_str(), nullptr, &valueType, buffer.data(), &length);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return false;
    if (IsText(valueType)) {
      const auto* chars = reinterpret_cast<const wchar_t*>(buffer.data());
      int count = static_cast<int>(length / sizeof(wchar_t));
      // The terminating NUL, when stored, becomes one NUL byte, as the ANSI call would give.
      bool terminated = count > 0 && chars[count - 1] == L'\0';
      std::string text = Utf8(chars, terminated ? count - 1 : count);
      if (terminated) text.push_back('\0');
      if (text.size() > maxBytes) return false;
      data.assign(text.begin(), text.end());
    } else {
      if (length > maxBytes) return false;
      data.assign(buffer.begin(), buffer.begin() + length);
    }
    type = valueType;
    return true;
  }

  bool OrdinaryFileExists(const std::string& path) override {
    DWORD a = GetFileAttributesW(Wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES &&
           (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
  }

  bool Launch(const std::string& path) override {
    std::wstring app = Wide(path);
    if (app.empty()) return false;
    // The program by its exact path: no search, and the path quoted as its own first argument.
    std::wstring commandLine = L"\"" + app + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(app.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &si, &pi)) {
      return false;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
  }

  bool OpenUrl(const std::string& url, const std::string& workingDirectory) override {
    std::wstring dir = Wide(workingDirectory);
    auto rc = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", Wide(url).c_str(), L"",
                                                      dir.empty() ? nullptr : dir.c_str(),
                                                      SW_SHOWNORMAL));
    return rc > 32;
  }
};

}  // namespace

std::unique_ptr<SystemTools> CreatePlatformSystemTools() {
  return std::make_unique<Win32SystemTools>();
}

}  // namespace vel
